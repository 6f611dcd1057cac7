// A network label printer is asked for its host status before each label: printers on loopback
// that answer healthy, with faults, with nonsense, late or never, and the demo's printer stand-in.
#include "../common/scoped_variable.h"
#include "label_run_probe.h"
#include "labels/label_error.h"
#include "labels/printer_output.h"
#include "raw_listener.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// The query is three bytes with no line end. The printer below cuts off just these bytes, so
// anything sent behind them, a line end too, counts as label text and makes the label comparisons
// fail.
const QByteArray kQuery = QByteArrayLiteral("~HS");

// The three strings of a status answer with the four flags the station looks at.
QByteArray statusAnswer(bool paperOut, bool pause, bool headOpen, bool ribbonOut) {
    // An octal escape takes three digits at most, so \002030 is STX and the text 030, and \0021234
    // is STX and 1234. With ETX, CR and LF the strings are 36, 36 and 10 bytes long, 82 in all;
    // the rows that cut an answer in pieces or short depend on these lengths.
    const auto flag = [](bool set) { return set ? "1" : "0"; };
    // STX is \002, ETX \003.
    return QByteArray("\002030,") + flag(paperOut) + "," + flag(pause) + ",1218,000,0,0,0,000,0,0,0\003\r\n" +
           "\002000,0," + flag(headOpen) + "," + flag(ribbonOut) + ",1,2,6,0,00000000,1,000\003\r\n" +
           "\0021234,0\003\r\n";
}
const QByteArray kHealthy = statusAnswer(false, false, false, false);

// A network label printer on 127.0.0.1 that takes connections at once, each on a thread of its
// own. A connection that opens with the status query is answered as the test says: with the given
// pieces, one after another; never; by hanging up; or once the test releases the answer. Each
// connection is kept, once it ends, as its query and the rest (a label).
class StatusPrinter {
public:
    enum class Mode { Answers, Silent, HangsUp, AnswersWhenReleased };
    struct Job {
        QByteArray query;
        QByteArray label;
    };

    explicit StatusPrinter(Mode mode, QByteArrayList answer = {})
        : m_mode(mode), m_answer(std::move(answer)) {
        // Each printer of the test on an address of its own: the station remembers printers by
        // address (one that gave no answer is spared the query for 10 minutes), and the system
        // may hand a port out again once its printer is gone.
        static std::set<quint16> used;
        std::vector<int> taken;
        while (!used.insert(m_port).second || m_socket < 0) {
            if (m_socket >= 0)
                taken.push_back(m_socket);
            m_socket = listenOnLoopback(0, m_port);
        }
        for (const int socket : taken)
            ::close(socket);
        m_thread = std::thread([this] { run(); });
    }
    ~StatusPrinter() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        for (std::thread& connection : m_connections)
            connection.join();
        ::close(m_socket);
    }
    StatusPrinter(const StatusPrinter&) = delete;
    StatusPrinter& operator=(const StatusPrinter&) = delete;

    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }
    bool waitFor(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_jobs.size() >= count; });
    }
    std::vector<Job> jobs() const {
        std::lock_guard lock(m_mutex);
        return m_jobs;
    }
    // The labels received (connections without the query) and the queries, in the order they ended.
    QByteArrayList labels() const {
        QByteArrayList labels;
        for (const Job& job : jobs())
            if (job.query.isEmpty())
                labels << job.label;
        return labels;
    }
    size_t queries() const {
        const std::vector<Job> all = jobs();
        return size_t(
            std::count_if(all.begin(), all.end(), [](const Job& job) { return !job.query.isEmpty(); }));
    }
    // Waits until a query waits for its answer to be released.
    bool waitForHeld() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_held > 0; });
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    void run() {
        for (;;) {
            const int connection = ::accept(m_socket, nullptr, nullptr);
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                if (connection >= 0)
                    ::close(connection);
                return;
            }
            if (connection >= 0)
                m_connections.emplace_back([this, connection] { serve(connection); });
        }
    }
    void serve(int connection) {
        Job job;
        QByteArray received;
        bool looked = false;
        char buffer[4096];
        for (;;) {
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 15000) <= 0)
                break;
            const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
            if (read <= 0)
                break;
            received.append(buffer, read);
            if (looked || received.size() < kQuery.size())
                continue;
            looked = true;
            if (!received.startsWith(kQuery))
                continue;
            job.query = received.left(kQuery.size());
            received.remove(0, kQuery.size());
            if (m_mode == Mode::HangsUp)
                break;
            if (m_mode == Mode::AnswersWhenReleased) {
                std::unique_lock lock(m_mutex);
                ++m_held;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_released || m_stopping; });
                --m_held;
            }
            if (m_mode == Mode::Answers || m_mode == Mode::AnswersWhenReleased)
                for (qsizetype i = 0; i < m_answer.size(); ++i) {
                    if (i > 0)
                        QThread::msleep(30); // the pieces arrive apart
                    // Without waiting: a station that stops reading must not hold the printer.
                    ::send(connection, m_answer[i].constData(), size_t(m_answer[i].size()),
                           MSG_DONTWAIT | MSG_NOSIGNAL);
                }
        }
        job.label = received;
        ::close(connection);
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(job);
        m_changed.notify_all();
    }

    Mode m_mode;
    QByteArrayList m_answer;
    int m_socket = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_connections;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Job> m_jobs;
    int m_held = 0;
    bool m_released = false;
    bool m_stopping = false;
};

QString refusal(const QString& faults, const QString& port) {
    return faults + QStringLiteral(" - etiqueta não enviada para a porta ") + port;
}

// The warnings of the printer category, by the text they carry.
std::mutex g_warningsMutex;
// Qt takes a plain function as message handler, so what it collects lives outside the test object.
// Messages can come from any thread, hence the mutex.
QStringList g_printerWarnings;
// Null until qInstallMessageHandler has returned; a message logged in that moment is collected but
// not passed on.
QtMessageHandler g_previousHandler = nullptr;

// The lock ends with the inner block, before the former handler runs. Messages of every type are
// passed on, collected or not. The category becomes a QByteArray because == on two char pointers
// would compare addresses, not text.
void collectPrinterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && context.category &&
        QByteArray(context.category) == "station.labels.printer") {
        std::lock_guard lock(g_warningsMutex);
        g_printerWarnings << text;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

// Lets the mode be a column of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(StatusPrinter::Mode)

class TestPrinterStatus : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // ç and ú take two bytes each in UTF-8, so these 25 characters are 27 bytes, and 29 with the
    // CR LF that ends the label on the wire. m_bytes is built from m_zpl and has to stay declared
    // after it.
    const QString m_zpl = QStringLiteral("^XA^FDAçúcar 1,5 kg^FS^XZ");
    const QByteArray m_bytes = m_zpl.toUtf8() + "\r\n";

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A label never waits for the printer's answer: the first goes out unchecked, and the printer
    // is then asked on a connection of its own. The next label goes out only when that answer
    // reported nothing wrong, or was not readable (then the printer is spared the query for a
    // while); a fault is the failure, with the fault's words, and the printer is asked again.
    void statusBeforeTheLabel_data() {
        QTest::addColumn<StatusPrinter::Mode>("mode");
        QTest::addColumn<QByteArrayList>("answer");
        QTest::addColumn<QByteArray>("wait");
        QTest::addColumn<QString>("faults"); // empty: the second label is sent
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("readable"); // asked again after the second label
        using M = StatusPrinter::Mode;
        const QByteArray wait("400");
        const QByteArray headOpen = statusAnswer(false, false, true, false);
        QTest::newRow("healthy") << M::Answers << QByteArrayList{kHealthy} << wait << QString() << true
                                 << true;
        QTest::newRow("healthy, the answer in pieces")
            << M::Answers << QByteArrayList{kHealthy.left(5), kHealthy.mid(5, 40), kHealthy.mid(45)} << wait
            << QString() << true << true;
        QTest::newRow("paper out") << M::Answers << QByteArrayList{statusAnswer(true, false, false, false)}
                                   << wait << "Impressora sem papel" << true << true;
        QTest::newRow("head open") << M::Answers << QByteArrayList{headOpen} << wait
                                   << "Cabeça da impressora aberta" << true << true;
        QTest::newRow("ribbon out") << M::Answers << QByteArrayList{statusAnswer(false, false, false, true)}
                                    << wait << "Impressora sem fita" << true << true;
        QTest::newRow("paused") << M::Answers << QByteArrayList{statusAnswer(false, true, false, false)}
                                << wait << "Impressora em pausa" << true << true;
        QTest::newRow("every fault")
            << M::Answers << QByteArrayList{statusAnswer(true, true, true, true)} << wait
            << "Impressora sem papel, Cabeça da impressora aberta, Impressora sem fita, Impressora em pausa"
            << true << true;
        QTest::newRow("never answers") << M::Silent << QByteArrayList() << wait << QString() << true << false;
        // The answer comes after the wait: as if there were none.
        QTest::newRow("answers after the wait")
            << M::Answers << QByteArrayList{"", "", "", statusAnswer(true, true, true, true)}
            << QByteArray("50") << QString() << true << false;
        QTest::newRow("hangs up on the query")
            << M::HangsUp << QByteArrayList() << wait << QString() << true << false;
        QTest::newRow("query turned off, head open")
            << M::Answers << QByteArrayList{headOpen} << QByteArray("0") << QString() << false << false;

        // Answers that are not the three strings: as if there were none. Each would stop the
        // label if it were read as a fault.
        QByteArray badFlag = statusAnswer(true, false, false, false);
        badFlag.replace("030,1,", "030,Y,");
        QByteArray shortString = statusAnswer(false, false, true, false);
        shortString.replace(",1,2,6,0,00000000,1,000", "");
        QByteArray noLineEnd = statusAnswer(true, false, false, false);
        noLineEnd.replace("0,0,0\x03\r\n", "0,0,0\x03");
        QTest::newRow("not framed") << M::Answers << QByteArrayList{"1,1,1,1\r\n"} << wait << QString()
                                    << true << false;
        QTest::newRow("a flag neither 0 nor 1")
            << M::Answers << QByteArrayList{badFlag} << wait << QString() << true << false;
        QTest::newRow("second string short of fields")
            << M::Answers << QByteArrayList{shortString} << wait << QString() << true << false;
        QTest::newRow("a string without its line end")
            << M::Answers << QByteArrayList{noLineEnd} << wait << QString() << true << false;
        QTest::newRow("two strings, never the third")
            << M::Answers << QByteArrayList{statusAnswer(true, true, true, true).left(80)} << wait
            << QString() << true << false;
        QTest::newRow("oversized") << M::Answers << QByteArrayList{"\002030,1,1," + QByteArray(3000, '0')}
                                   << wait << QString() << true << false;
    }
    void statusBeforeTheLabel() {
        QFETCH(StatusPrinter::Mode, mode);
        QFETCH(QByteArrayList, answer);
        QFETCH(QByteArray, wait);
        QFETCH(QString, faults);
        QFETCH(bool, asked);
        QFETCH(bool, readable);
        StatusPrinter printer(mode, answer);
        const ScopedVariable setting("STATION_PRINTER_STATUS_MS", wait);
        labels::EnviaPorta(m_zpl, printer.url());
        // The first label, then the query on a connection of its own, closed once its answer is kept.
        QVERIFY(printer.waitFor(asked ? 2 : 1));
        QString error;
        try {
            labels::EnviaPorta(m_zpl, printer.url());
        } catch (const labels::ErroEtiqueta& failure) {
            error = failure.message();
        }
        QCOMPARE(error, faults.isEmpty() ? QString() : refusal(faults, printer.url()));

        const size_t labels = faults.isEmpty() ? 2 : 1;
        const size_t queries = !asked ? 0 : readable ? 2 : 1;
        QVERIFY(printer.waitFor(labels + queries));
        QCOMPARE(printer.labels(), QByteArrayList(qsizetype(labels), m_bytes));
        QCOMPARE(printer.queries(), queries);
        for (const StatusPrinter::Job& job : printer.jobs())
            QVERIFY(job.query.isEmpty() || job.label.isEmpty()); // nothing but the query on its connection
    }

    // A label file refused by the printer shows the faults, as the run's problem, instead of a
    // port that could not be opened; a healthy printer gets the file's line.
    void labelFileAndPrinterStatus_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("faults");
        QTest::newRow("healthy") << kHealthy << QString();
        QTest::newRow("ribbon out and paused")
            << statusAnswer(false, true, false, true) << "Impressora sem fita, Impressora em pausa";
    }
    void labelFileAndPrinterStatus() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, faults);
        StatusPrinter printer(StatusPrinter::Mode::Answers, {answer});
        const ScopedVariable setting("STATION_PRINTER_STATUS_MS", "2000");
        const QString file = m_dir.filePath(QStringLiteral("etiqueta.prn"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write("^XA^FDCAIXA 7^FS\r\n^XZ\r\n");
        }
        QVERIFY(labels::ConsultaEstadoImpressoraRede(printer.url())); // as at the start of a run
        ProbeRun run;
        const int status = run.ImprimeArquivoPorta(file, printer.url());
        QStringList shown;
        for (const ShownMessage& message : run.messages)
            shown << message.text;
        QCOMPARE(shown, faults.isEmpty() ? QStringList() : QStringList{refusal(faults, printer.url())});
        QCOMPARE(status, faults.isEmpty() ? 0 : 1);
        // The query, the label when it went, and the query after it.
        QVERIFY(printer.waitFor(faults.isEmpty() ? 3 : 2));
        QCOMPARE(printer.labels(),
                 faults.isEmpty() ? QByteArrayList{"^XA^FDCAIXA 7^FS^XZ\r\n"} : QByteArrayList());
    }

    // A printer that keeps its answer does not hold the label: two labels go out, and their
    // calls return, while the query is still waiting for the answer (the wait is far longer than
    // the test). The answer, once it comes, stops the next label.
    void labelDoesNotWaitForTheAnswer() {
        StatusPrinter printer(StatusPrinter::Mode::AnswersWhenReleased,
                              {statusAnswer(true, false, false, false)});
        const ScopedVariable setting("STATION_PRINTER_STATUS_MS", "600000");
        labels::EnviaPorta(m_zpl, printer.url());
        labels::EnviaPorta(m_zpl, printer.url());
        QVERIFY(printer.waitFor(2));
        QCOMPARE(printer.labels(), QByteArrayList(2, m_bytes));
        QVERIFY(printer.waitForHeld()); // the query is there, unanswered, after the labels went out
        QCOMPARE(printer.queries(), size_t(0));
        printer.release();
        QVERIFY(printer.waitFor(3));
        QCOMPARE(printer.queries(), size_t(1));
        QString error;
        try {
            labels::EnviaPorta(m_zpl, printer.url());
        } catch (const labels::ErroEtiqueta& failure) {
            error = failure.message();
        }
        QCOMPARE(error, refusal(QStringLiteral("Impressora sem papel"), printer.url()));
    }

    // Only a ZPL label makes the printer be asked: a printer of plain text records (a layout of
    // records and fields) would print the query's bytes as a label of their own. Two labels, as
    // a text and as a label file, then a query the test asks for: a text printer gets that one
    // alone, a ZPL printer one after each label besides (asked one at a time).
    void queryOnlyForZpl_data() {
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<bool>("zpl");
        QTest::newRow("text record") << QByteArray("PROD  1001 PESO 24,350 KG") << false;
        // Commands in any letter case.
        QTest::newRow("ZPL") << QByteArray("^xa^FDPROD 1001^FS^XZ") << true;
    }
    void queryOnlyForZpl() {
        QFETCH(QByteArray, label);
        QFETCH(bool, zpl);
        StatusPrinter printer(StatusPrinter::Mode::Answers, {kHealthy});
        const ScopedVariable setting("STATION_PRINTER_STATUS_MS", "2000");
        labels::EnviaPorta(QString::fromLatin1(label), printer.url());
        const QString file = m_dir.filePath(QStringLiteral("etiqueta_%1").arg(QTest::currentDataTag()));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(label + "\r\n");
        }
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoPorta(file, printer.url()), 0);
        QVERIFY(printer.waitFor(2));
        QVERIFY(labels::ConsultaEstadoImpressoraRede(printer.url()));
        QVERIFY(printer.waitFor(zpl ? 4 : 3));
        QCOMPARE(printer.labels(), QByteArrayList(2, label + "\r\n"));
        if (!zpl)
            QCOMPARE(printer.queries(), size_t(1));
    }

    // A printer that never answers is told to the log once, however many labels it gets; another
    // address is told on its own.
    void silentPrinterIsAskedAndLoggedOncePerAddress() {
        StatusPrinter first(StatusPrinter::Mode::Silent);
        StatusPrinter second(StatusPrinter::Mode::Silent);
        const ScopedVariable setting("STATION_PRINTER_STATUS_MS", "100");
        {
            std::lock_guard lock(g_warningsMutex);
            g_printerWarnings.clear();
        }
        g_previousHandler = qInstallMessageHandler(collectPrinterWarnings);
        const auto restore = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        for (int i = 0; i < 3; ++i)
            labels::EnviaPorta(m_zpl, first.url());
        labels::EnviaPorta(m_zpl, second.url());
        // Asked once, however many labels follow the query.
        QVERIFY(first.waitFor(4));
        QVERIFY(second.waitFor(2));
        QCOMPARE(first.labels(), QByteArrayList(3, m_bytes));
        QCOMPARE(first.queries(), size_t(1));
        QCOMPARE(second.queries(), size_t(1));

        std::map<QString, int> told;
        {
            std::lock_guard lock(g_warningsMutex);
            for (const QString& warning : g_printerWarnings)
                for (const StatusPrinter* printer : {&first, &second}) {
                    const QString address = printer->url().mid(int(strlen("tcp://")));
                    if (warning.contains(address + QLatin1Char(' ')))
                        ++told[address];
                }
        }
        QCOMPARE(told.size(), size_t(2));
        for (const auto& [address, times] : told)
            QVERIFY2(times == 1, qPrintable(address));
    }

    // The demo's printer stand-in answers the query, plays the faults it is given and keeps only
    // the labels; its summary line counts those.
    void printsinkPlaysThePrinter_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("faults");
        QTest::newRow("healthy") << QStringList() << QString();
        QTest::newRow("out of paper and paused") << QStringList{"--fault", "paper-out", "--fault", "pause"}
                                                 << "Impressora sem papel, Impressora em pausa";
        QTest::newRow("head open") << QStringList{"--fault", "head-open"} << "Cabeça da impressora aberta";
        QTest::newRow("ribbon out") << QStringList{"--fault", "ribbon-out"} << "Impressora sem fita";
        QTest::newRow("never answers") << QStringList{"--no-status"} << QString();
    }
    void printsinkPlaysThePrinter() {
        QFETCH(QStringList, options);
        QFETCH(QString, faults);
        const quint16 port = unusedPort();
        const QString output =
            m_dir.filePath(QStringLiteral("printsink-%1.zpl").arg(QTest::currentDataTag()));
        QProcess sink;
        sink.setReadChannel(QProcess::StandardError);
        sink.start(QStringLiteral(PRINTSINK_FILE),
                   QStringList{"--listen", QString::number(port), "--output", output} + options);
        QVERIFY(sink.waitForStarted(10000));
        QByteArray said;
        for (QDeadlineTimer bound(20000); !said.contains("listening") && !bound.hasExpired();)
            if (sink.waitForReadyRead(100) || sink.state() == QProcess::NotRunning)
                said += sink.readAllStandardError();
        QVERIFY2(said.contains("listening"), said.constData());

        const QString url = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        const ScopedVariable setting("STATION_PRINTER_STATUS_MS", "400");
        QCOMPARE(labels::ConsultaEstadoImpressoraRede(url), !options.contains("--no-status"));
        QString error;
        try {
            labels::EnviaPorta(m_zpl, url);
            labels::EnviaPorta(m_zpl, url);
        } catch (const labels::ErroEtiqueta& failure) {
            error = failure.message();
        }
        QCOMPARE(error, faults.isEmpty() ? QString() : refusal(faults, url));

        // The labels have reached the sink once the file holds them; then it is told to stop.
        const QByteArray expected = faults.isEmpty() ? m_bytes + m_bytes : QByteArray();
        QByteArray kept;
        for (QDeadlineTimer bound(10000); kept.size() < expected.size() && !bound.hasExpired();
             QTest::qWait(20)) {
            QFile file(output);
            kept = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        sink.terminate();
        QVERIFY(sink.waitForFinished(10000));
        QCOMPARE(sink.exitCode(), 0);
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
        const QString summary = QString::fromUtf8(sink.readAllStandardOutput());
        QCOMPARE(summary, QStringLiteral("printsink: %1 bytes, %2 ZPL labels in %3\n")
                              .arg(expected.size())
                              .arg(faults.isEmpty() ? 2 : 0)
                              .arg(output));
    }

    void printsinkRefusesAnUnknownFault() {
        QProcess sink;
        sink.start(QStringLiteral(PRINTSINK_FILE), {"--listen", QString::number(unusedPort()), "--output",
                                                    m_dir.filePath("x.zpl"), "--fault", "paper-jam"});
        QVERIFY(sink.waitForFinished(10000));
        // A refused option ends with 2, unlike the 0 of a normal stop, and the error text has to
        // name the refused value.
        QCOMPARE(sink.exitCode(), 2);
        QVERIFY(sink.readAllStandardError().contains("paper-jam"));
    }
};

QTEST_MAIN(TestPrinterStatus)
#include "tst_printer_status.moc"
