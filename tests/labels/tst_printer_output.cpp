// Label printer output against real ports: files and devices (pseudo-terminals and FIFOs standing
// for serial and parallel printers, hung ones too), a raw TCP listener standing for a network label
// printer, and a private CUPS spooler whose raw queues print to listeners of the test.
#include "../module/demo_plant.h"
#include "common/code_page.h"
#include "label_run_probe.h"
#include "labels/label_error.h"
#include "labels/printer_output.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "private_cups.h"
#include "raw_listener.h"

#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <cups/cups.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The spooler's queues: the default one, and two whose names contain "generic" in another case.
// The spooler lists destinations by name, so "a_etiquetas_generic" comes first although it is
// configured last.
const QString kEscritorio = QStringLiteral("escritorio");
const QString kGenericB = QStringLiteral("B_Generic_Zebra");
const QString kGenericA = QStringLiteral("a_etiquetas_generic");
// Where a Windows port name may lead besides those queues.
const QString kSerial1 = QStringLiteral("serial printer 1");
const QString kSerial2 = QStringLiteral("serial printer 2");
const QString kParallel = QStringLiteral("parallel printer");
const QString kNull = QStringLiteral("null device");
// How a hung printer's reader behaves.
const QString kNoReader = QStringLiteral("no reader");
const QString kNeverReads = QStringLiteral("never reads");
const QString kGoesAway = QStringLiteral("goes away");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The text of a PDF, as a reader extracts it.
QString pdfText(const QByteArray& pdf) {
    QProcess extractor;
    extractor.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
    if (!extractor.waitForStarted(10000))
        return QStringLiteral("<pdftotext is not installed: scripts/install-deps.sh installs poppler-utils>");
    extractor.write(pdf);
    extractor.closeWriteChannel();
    extractor.waitForFinished(20000);
    return QString::fromUtf8(extractor.readAllStandardOutput());
}

// Sets an environment variable for a scope, then unsets it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : m_name(name) {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable() { qunsetenv(m_name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
};

// What is waiting on a descriptor opened without blocking.
QByteArray readAvailable(int fd) {
    QByteArray all;
    char buffer[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, n);
    return all;
}

// A serial printer: a pseudo-terminal whose device end the station opens by its path, the test
// reading what reaches the printer end. Its line settings are a terminal's defaults (output
// processing on), as a serial port's are before anyone sets it up.
class SerialPrinter {
public:
    SerialPrinter() {
        char name[256] = {};
        if (::openpty(&m_printer, &m_device, name, nullptr, nullptr) != 0)
            qFatal("openpty failed");
        m_path = QString::fromLocal8Bit(name);
        ::fcntl(m_printer, F_SETFL, ::fcntl(m_printer, F_GETFL) | O_NONBLOCK);
    }
    ~SerialPrinter() {
        ::close(m_printer);
        ::close(m_device);
    }
    SerialPrinter(const SerialPrinter&) = delete;
    SerialPrinter& operator=(const SerialPrinter&) = delete;

    QString path() const { return m_path; }
    // What reached the printer: at least `size` bytes within 10 s, else what came.
    QByteArray received(qsizetype size) {
        QByteArray all = readAvailable(m_printer);
        for (QDeadlineTimer bound(10000); all.size() < size && !bound.hasExpired(); QTest::qWait(10))
            all += readAvailable(m_printer);
        return all;
    }

private:
    int m_printer = -1;
    int m_device = -1; // kept open, so the pair lives while the station opens and closes its end
    QString m_path;
};

// A FIFO standing for a printer device; with its reader open a printer is there.
class FifoPrinter {
public:
    explicit FifoPrinter(const QString& path) : m_path(path) {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo failed");
    }
    ~FifoPrinter() {
        closeReader();
        ::unlink(QFile::encodeName(m_path).constData());
    }
    FifoPrinter(const FifoPrinter&) = delete;
    FifoPrinter& operator=(const FifoPrinter&) = delete;

    QString path() const { return m_path; }
    void openReader() {
        if (m_reader < 0)
            m_reader = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    // Makes the pipe as small as it gets; its capacity.
    int shrink() { return ::fcntl(m_reader, F_SETPIPE_SZ, 4096); }
    int waiting() {
        int bytes = 0;
        return m_reader >= 0 && ::ioctl(m_reader, FIONREAD, &bytes) == 0 ? bytes : 0;
    }
    QByteArray received() { return readAvailable(m_reader); }
    void closeReader() {
        if (m_reader >= 0)
            ::close(m_reader);
        m_reader = -1;
    }

private:
    QString m_path;
    int m_reader = -1;
};

// SIGPIPE as a program gets it by default, which ends the program (the spooler's client library
// ignores it once it is used), for a scope.
class DefaultSigpipe {
public:
    DefaultSigpipe() : m_previous(std::signal(SIGPIPE, SIG_DFL)) {}
    ~DefaultSigpipe() { std::signal(SIGPIPE, m_previous); }
    DefaultSigpipe(const DefaultSigpipe&) = delete;
    DefaultSigpipe& operator=(const DefaultSigpipe&) = delete;

private:
    void (*m_previous)(int);
};

// Everything in the current folder, FIFOs and hidden names included.
QStringList currentFolder() {
    return QDir::current().entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestPrinterOutput : public QObject {
    Q_OBJECT

    RawListener m_escritorio;
    RawListener m_genericA;
    RawListener m_genericB;
    PrivateCups m_cups;
    QTemporaryDir m_dir;
    DemoPlant m_plant;

    RawListener& listenerOf(const QString& queue) {
        return queue == kGenericA ? m_genericA : queue == kGenericB ? m_genericB : m_escritorio;
    }
    void clearListeners() {
        m_escritorio.clear();
        m_genericA.clear();
        m_genericB.clear();
    }

    // A port of a kind the tables name, made real in the test's folder.
    QString port(const QString& kind, RawListener& printer) {
        if (kind == "file")
            return m_dir.filePath(
                QStringLiteral("porta-%1.prn").arg(QTest::currentDataTag()).replace(' ', '-'));
        if (kind == "tcp")
            return printer.url();
        if (kind == "unreachable")
            return QStringLiteral("tcp://127.0.0.1:%1").arg(unusedPort());
        if (kind == "missing folder")
            return m_dir.filePath(QStringLiteral("nao-existe/porta.prn"));
        return kind; // a device, or a name opened as it stands
    }
    QByteArray received(const QString& kind, const QString& portName, RawListener& printer) {
        if (kind == "tcp")
            return printer.waitFor(1) ? printer.payloads().front() : QByteArray();
        return readFile(portName);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path())); // names that are no path are opened here
        QString error;
        QVERIFY2(m_cups.start({{kEscritorio, m_escritorio.port()},
                               {kGenericB, m_genericB.port()},
                               {kGenericA, m_genericA.port()}},
                              &error),
                 qPrintable(error));
        shell::CarregarModulo();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() { clearListeners(); }

    // The current printer starts as the spooler's default; "GENERIC" in any case sends the label raw
    // to the first destination whose name contains the word, which stays current for the process.
    void currentPrinterFollowsGeneric() {
        QCOMPARE(labels::ImpressoraAtual(), kEscritorio);
        const QString file = m_dir.filePath("etiqueta_atual");
        QVERIFY(writeFile(file, "ANTES\r\n"));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoSpool(file, QString()), 0);
        QVERIFY(m_escritorio.waitFor(1));
        QCOMPARE(m_escritorio.payloads().front(), QByteArray("ANTES\r\n"));

        const QString zpl = QStringLiteral("^XA^FDCoração^FS^XZ");
        labels::EnviaPorta(zpl, QStringLiteral("generic"));
        QVERIFY(m_genericA.waitFor(1));
        QCOMPARE(m_genericA.payloads().front(), zpl.toUtf8()); // raw: the text alone, in UTF-8
        QCOMPARE(labels::ImpressoraAtual(), kGenericA);

        // No destination matches: the current printer stays.
        labels::EnviaImpressoraDireta(QStringLiteral("nenhuma-assim"), QStringLiteral("DEPOIS"));
        QCOMPARE(run.ImprimeArquivoSpool(file, QString()), 0);
        QVERIFY(m_genericA.waitFor(3));
        QCOMPARE(m_genericA.payloads()[1], QByteArray("DEPOIS"));
        QCOMPARE(m_genericA.payloads()[2], QByteArray("ANTES\r\n"));
        QVERIFY(run.messages.empty());
        QCOMPARE(m_genericB.payloads().size(), size_t(0));
        QCOMPARE(m_escritorio.payloads().size(), size_t(1));
    }

    // A "GENERIC" label the spooler does not take (the spooler is gone) fails like any port, and a
    // label file sent there is reported: never counted as printed.
    void genericLabelTheSpoolerRefusesFails() {
        const QByteArray servidor = qgetenv("CUPS_SERVER");
        cupsSetServer(qPrintable(m_dir.filePath(QStringLiteral("sem-spooler.sock"))));
        const auto restaurar = qScopeGuard([&] { cupsSetServer(servidor.constData()); });
        QString falha;
        try {
            labels::EnviaPorta(QStringLiteral("^XA^FDX^FS^XZ"), QStringLiteral("GENERIC"));
        } catch (const labels::ErroEtiqueta& erro) {
            falha = erro.message();
        }
        QCOMPARE(falha, QStringLiteral("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
        const QString file = m_dir.filePath("etiqueta_generica");
        QVERIFY(writeFile(file, "LINHA\r\n"));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoPorta(file, QStringLiteral("generic")), 1);
        QCOMPARE(run.messages.size(), size_t(1));
    }

    // A spool job carries the file byte for byte, line ends and all.
    void spoolJobKeepsTheFile() {
        const QByteArray bytes = QByteArray("linha 1\r\n") + common::toCodePage1252("ação\n") + "\r\nfim" +
                                 QByteArray(1, '\0') + "\x1a";
        const QString file = m_dir.filePath("etiqueta_0001");
        QVERIFY(writeFile(file, bytes));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoSpool(file, kGenericB), 0);
        QVERIFY(m_genericB.waitFor(1));
        QCOMPARE(m_genericB.payloads().front(), bytes);
        QVERIFY(run.messages.empty());
    }

    void spoolFailures_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such printer")
            << "nao_existe" << true
            << "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
               "impressão "
               "diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!";
        QTest::newRow("no label file") << kGenericB << false
                                       << "Problemas ao transferir dados da impressão para fila de "
                                          "Impressão!\r\rCódigo Técnico do Erro => ";
    }
    void spoolFailures() {
        QFETCH(QString, printer);
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        const QString file = m_dir.filePath("etiqueta_falha");
        QFile::remove(file);
        if (fileExists)
            QVERIFY(writeFile(file, "X\r\n"));
        ProbeRun run;
        QVERIFY(run.ImprimeArquivoSpool(file, printer) != 0);
        QCOMPARE(run.messages.size(), size_t(1));
        QVERIFY2(run.messages[0].text.startsWith(message), qPrintable(run.messages[0].text));
        QCOMPARE(run.messages[0].fontSize, 9);
        QVERIFY(run.messages[0].sound);
        // A job that got no file is not left queued; the queue's earlier job may still be finishing.
        QTRY_COMPARE_WITH_TIMEOUT(PrivateCups::unfinishedJobs(kGenericB), 0, 10000);
    }

    // "TSPRN" (and "PRN" for label files) prints the text as page content on the current printer.
    void textDevicePrintsPages() {
        RawListener& current = listenerOf(labels::ImpressoraAtual());
        // Labels are printed on the generator's own thread.
        QString failure;
        std::unique_ptr<QThread> generator(QThread::create([&failure] {
            try {
                labels::EnviaPorta(QStringLiteral("CAIXA 00001234\r\nPESO 24,350 KG"),
                                   QStringLiteral("TSPRN"));
            } catch (const labels::ErroEtiqueta& error) {
                failure = error.message();
            }
        }));
        generator->start();
        QVERIFY(generator->wait(30000));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(current.waitFor(1));
        QByteArray pdf = current.payloads().front();
        QVERIFY(pdf.startsWith("%PDF"));
        QString text = pdfText(pdf);
        QVERIFY2(text.contains("CAIXA 00001234") && text.contains("PESO 24,350 KG"), qPrintable(text));

        const QString file = m_dir.filePath("etiqueta_prn");
        QVERIFY(writeFile(file, "PRODUTO 1005\r\nLOTE 7\r\n"));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoPorta(file, QStringLiteral("PRN")), 0);
        QVERIFY(current.waitFor(2));
        text = pdfText(current.payloads()[1]);
        QVERIFY2(text.contains("PRODUTO 1005LOTE 7"), qPrintable(text)); // the lines joined
    }

    // A label text reaches a port in UTF-8 with one CR LF; any failure is the one message.
    void enviaPorta_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected"); // empty: nothing reaches the port
        QTest::addColumn<bool>("fails");
        const QString zpl = QStringLiteral("^XA^FDAçúcar^FS^XZ");
        const QByteArray bytes = zpl.toUtf8() + "\r\n";
        QTest::newRow("file") << "file" << zpl << bytes << false;
        QTest::newRow("tsprn in lower case is a file name") << "tsprn" << zpl << bytes << false;
        QTest::newRow("network printer") << "tcp" << zpl << bytes << false;
        QTest::newRow("blank text") << "file" << QStringLiteral(" \r\n\t ") << QByteArray() << false;
        QTest::newRow("device refuses the bytes") << "/dev/full" << zpl << QByteArray() << true;
        QTest::newRow("a device that is not there")
            << "/dev/usb/no-such-printer" << zpl << QByteArray() << true;
        QTest::newRow("missing folder") << "missing folder" << zpl << QByteArray() << true;
        QTest::newRow("unreachable network printer") << "unreachable" << zpl << QByteArray() << true;
        QTest::newRow("network port without a port number")
            << "tcp://127.0.0.1" << zpl << QByteArray() << true;
    }
    void enviaPorta() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QFETCH(bool, fails);
        RawListener printer;
        const QString portName = port(kind, printer);
        try {
            labels::EnviaPorta(text, portName);
            QVERIFY(!fails);
        } catch (const labels::ErroEtiqueta& error) {
            QVERIFY2(fails, qPrintable(error.message()));
            QCOMPARE(error.message(),
                     "Problemas ao abrir conexão com a porta " + portName + " da impressora !");
        }
        if (!expected.isEmpty())
            QCOMPARE(received(kind, portName, printer), expected);
        else if (kind == "file" || kind.startsWith(QLatin1String("/dev/usb/")))
            QVERIFY(!QFile::exists(portName));
    }

    // A file port gets each label after what it holds; a link to a file, and the plant database's
    // files under any name (the module's connection on the embedded engine), are refused like a
    // printer that cannot be opened and stay as they were; devices and FIFOs, through a link too,
    // take the labels as before. On the server there is no database file, and file ports work.
    void filePorts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a file keeps what it holds") << "file" << false;
        QTest::newRow("a new file") << "new file" << false;
        QTest::newRow("a link to a file") << "link to a file" << true;
        QTest::newRow("a dangling link") << "dangling link" << true;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a link to a FIFO") << "link to a fifo" << false;
        QTest::newRow("the null device") << "/dev/null" << false;
        QTest::newRow("the plant database") << "database" << true;
        QTest::newRow("the plant database by another spelling") << "database spelled" << true;
        QTest::newRow("a hard link to the plant database") << "database hard link" << true;
        QTest::newRow("the journal") << "-journal" << true;
        QTest::newRow("the write-ahead log") << "-wal" << true;
        QTest::newRow("the shared-memory index") << "-shm" << true;
    }
    void filePorts() {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        const bool onDatabase = kind.startsWith(QLatin1String("database")) || kind.startsWith('-');
        if (onDatabase && m_plant.server())
            QSKIP("the plant database on a server has no file");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString plant = m_plant.freshCopy();
        db::TDatabase host(QStringLiteral("Host"));
        host.open(plant);
        shell::Data_Base().attachHandle(host.hostConnection());
        const auto detach = qScopeGuard([] { shell::Data_Base().close(); });

        const QByteArray before("ANTES\r\n");
        const QString target = folder.filePath(QStringLiteral("alvo.prn"));
        QString port = folder.filePath(QStringLiteral("porta.prn"));
        std::unique_ptr<FifoPrinter> fifo;
        if (kind == "file") {
            QVERIFY(writeFile(port, before));
        } else if (kind == "link to a file") {
            QVERIFY(writeFile(target, before));
            QVERIFY(QFile::link(target, port));
        } else if (kind == "dangling link") {
            QVERIFY(QFile::link(target, port));
        } else if (kind.contains(QLatin1String("fifo"))) {
            fifo = std::make_unique<FifoPrinter>(folder.filePath(QStringLiteral("lp0")));
            fifo->openReader();
            if (kind == "link to a fifo")
                QVERIFY(QFile::link(fifo->path(), port));
            else
                port = fifo->path();
        } else if (kind == "/dev/null") {
            port = kind;
        } else if (kind == "database") {
            port = plant;
        } else if (kind == "database spelled") {
            const QFileInfo database(plant);
            port = database.absolutePath() + QStringLiteral("/./") + database.fileName();
        } else if (kind == "database hard link") {
            QVERIFY(::link(QFile::encodeName(plant).constData(), QFile::encodeName(port).constData()) == 0);
        } else if (onDatabase) {
            port = plant + kind; // a journal's name beside the database
        }
        const QByteArray databaseBefore = readFile(plant);
        const bool journalThere = QFile::exists(port) && onDatabase;

        QStringList failures;
        const QStringList labels{QStringLiteral("^XA^FDCAIXA 1^FS^XZ"),
                                 QStringLiteral("^XA^FDCAIXA 2^FS^XZ")};
        QByteArray arrived;
        for (const QString& label : labels) {
            try {
                labels::EnviaPorta(label, port);
            } catch (const labels::ErroEtiqueta& error) {
                failures << error.message();
            }
            if (fifo)
                arrived += fifo->received();
        }
        const QString refusal = "Problemas ao abrir conexão com a porta " + port + " da impressora !";
        const QStringList expected = refused ? QStringList{refusal, refusal} : QStringList();
        QCOMPARE(failures, expected);

        const QByteArray both = labels.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        if (fifo)
            QCOMPARE(arrived, both);
        else if (kind == "file")
            QCOMPARE(readFile(port), before + both);
        else if (kind == "new file")
            QCOMPARE(readFile(port), both);
        else if (kind == "link to a file")
            QCOMPARE(readFile(target), before);
        else if (kind == "dangling link")
            QVERIFY(!QFile::exists(target));
        if (onDatabase) {
            QCOMPARE(readFile(plant), databaseBefore);
            QCOMPARE(QFile::exists(port), journalThere || !kind.startsWith('-'));
            // The plant is still a database, whole.
            shell::Data_Base().close();
            host.close();
            db::TDatabase reopened(QStringLiteral("Reaberto"));
            reopened.open(plant);
            QCOMPARE(reopened.execute(QStringLiteral("pragma integrity_check")).rows.at(0).at(0).asString(),
                     QStringLiteral("ok"));
            QVERIFY(reopened.execute(QStringLiteral("select count(*) from zolta_pcp.parametros"))
                        .rows.at(0)
                        .at(0)
                        .asInteger() > 0);
        }
    }

    // A label file reaches a port as one line in the ANSI code page, then CR LF; each problem is
    // shown with its own message and makes the status 1.
    void imprimeArquivoPorta_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file; "<folder>": a folder
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("messages"); // with <file> and <port> standing for them
        const QByteArray lines = common::toCodePage1252("AÇÚCAR 1\r\nLinha 2\nfim\r\n");
        const QByteArray joined = common::toCodePage1252("AÇÚCAR 1Linha 2fim\r\n");
        QTest::newRow("three lines joined") << lines << "file" << joined << QStringList();
        QTest::newRow("network printer") << lines << "tcp" << joined << QStringList();
        QTest::newRow("empty file") << QByteArray("") << "file" << QByteArray() << QStringList();
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << "file" << QByteArray() << QStringList();
        QTest::newRow("no file") << QByteArray() << "file" << QByteArray() << QStringList();
        QTest::newRow("a folder") << QByteArray("<folder>") << "file" << QByteArray()
                                  << QStringList{"Problemas ao acessar o arquivo de impressão \"<file>\"!"};
        QTest::newRow("device refuses the bytes")
            << lines << "/dev/full" << QByteArray()
            << QStringList{"Problemas ao enviar dados para a impressora !"};
        QTest::newRow("missing folder") << lines << "missing folder" << QByteArray()
                                        << QStringList{"Problemas ao abrir a porta <port> da impressora !"};
        QTest::newRow("unreachable network printer")
            << lines << "unreachable" << QByteArray()
            << QStringList{"Problemas ao abrir a porta <port> da impressora !"};
    }
    void imprimeArquivoPorta() {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, messages);
        RawListener printer;
        const QString portName = port(kind, printer);
        const QString file = m_dir.filePath(QStringLiteral("etiqueta_%1").arg(QTest::currentDataTag()));
        if (content == "<folder>")
            QVERIFY(QDir().mkpath(file));
        else if (!content.isNull())
            QVERIFY(writeFile(file, content));

        ProbeRun run;
        run.disparaSomErro = true;
        const int status = run.ImprimeArquivoPorta(file, portName);
        QStringList shown;
        for (const ShownMessage& message : run.messages) {
            shown << message.text;
            QCOMPARE(message.fontSize, 20);
            QVERIFY(message.sound);
        }
        for (QString& message : messages)
            message.replace("<file>", file).replace("<port>", portName);
        QCOMPARE(shown, messages);
        const bool printed = messages.isEmpty() && !content.isNull();
        QCOMPARE(status, printed ? 0 : 1);
        QCOMPARE(run.disparaSomErro, !messages.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(received(kind, portName, printer), expected);
        else if (kind == "file" || kind.startsWith(QLatin1String("/dev/usb/")))
            QVERIFY(!QFile::exists(portName));
    }

    // The port names of the plant's workstations reach this machine's devices and queues, with the
    // bytes as they are; one that stands for nothing here fails like a printer that cannot be
    // opened, and never becomes a file in the current folder. Each name is tried with a label text
    // and with a label file.
    void windowsPortNames_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("target"); // empty: the name stands for nothing here
        QTest::newRow("COM2") << "COM2" << kSerial2;
        QTest::newRow("com1: with blanks") << " com1: " << kSerial1;
        QTest::newRow("device namespace") << "\\\\.\\COM2" << kSerial2;
        QTest::newRow("AUX is COM1") << "AUX" << kSerial1;
        QTest::newRow("LPT1") << "LPT1" << kParallel;
        QTest::newRow("lpt1:") << "lpt1:" << kParallel;
        QTest::newRow("prn: is LPT1") << "prn:" << kParallel;
        QTest::newRow("shared queue") << "\\\\servidor\\escritorio" << kEscritorio;
        QTest::newRow("shared queue, forward slashes") << "//servidor/B_Generic_Zebra" << kGenericB;
        QTest::newRow("NUL") << "NUL" << kNull;
        QTest::newRow("LPT2: the device is not there") << "LPT2" << QString();
        QTest::newRow("LPT3: beyond the order") << "LPT3" << QString();
        QTest::newRow("COM3: beyond the order") << "COM3" << QString();
        QTest::newRow("COM0") << "COM0" << QString();
        QTest::newRow("CON") << "con" << QString();
        QTest::newRow("a queue the spooler lacks") << "\\\\servidor\\nao_existe" << QString();
        QTest::newRow("a server alone") << "\\\\servidor" << QString();
        QTest::newRow("an unknown device") << "\\\\.\\XYZ1" << QString();
    }
    void windowsPortNames() {
        QFETCH(QString, port);
        QFETCH(QString, target);
        SerialPrinter serial1, serial2;
        FifoPrinter parallel(m_dir.filePath(QStringLiteral("lp0")));
        parallel.openReader();
        const ScopedVariable serialOrder("STATION_SERIAL_DEVICES",
                                         serial1.path() + QLatin1Char(':') + serial2.path());
        const ScopedVariable parallelOrder("STATION_PARALLEL_DEVICES",
                                           parallel.path() + QLatin1Char(':') +
                                               m_dir.filePath(QStringLiteral("lp1")));
        const QString text = QStringLiteral("^XA^FDAçúcar^FS^XZ");
        const QString file = m_dir.filePath(QStringLiteral("etiqueta_windows"));
        QVERIFY(writeFile(file, common::toCodePage1252("AÇÚCAR 1\r\nLinha 2\n")));
        const QByteArray fromText = text.toUtf8() + "\r\n";
        const QByteArray fromFile = common::toCodePage1252("AÇÚCAR 1Linha 2\r\n");
        const QStringList folderBefore = currentFolder();

        // What reached the target since the last look (each queue job once).
        size_t jobs = 0;
        const auto arrived = [&](qsizetype size) {
            if (target == kSerial1)
                return serial1.received(size);
            if (target == kSerial2)
                return serial2.received(size);
            if (target == kParallel)
                return parallel.received();
            if (target.isEmpty() || target == kNull)
                return serial1.received(0) + serial2.received(0) + parallel.received();
            RawListener& queue = listenerOf(target);
            return queue.waitFor(jobs + 1) ? queue.payloads()[jobs++] : QByteArray();
        };

        QString failure;
        try {
            labels::EnviaPorta(text, port);
        } catch (const labels::ErroEtiqueta& error) {
            failure = error.message();
        }
        const QByteArray textArrived = arrived(fromText.size());
        ProbeRun run;
        const int status = run.ImprimeArquivoPorta(file, port);
        const QByteArray fileArrived = arrived(fromFile.size());

        if (target.isEmpty()) {
            QCOMPARE(failure, "Problemas ao abrir conexão com a porta " + port + " da impressora !");
            QCOMPARE(status, 1);
            QCOMPARE(run.messages.size(), size_t(1));
            QCOMPARE(run.messages[0].text, "Problemas ao abrir a porta " + port + " da impressora !");
        } else {
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(status, 0);
            QVERIFY(run.messages.empty());
        }
        const bool receives = !target.isEmpty() && target != kNull;
        QCOMPARE(textArrived, receives ? fromText : QByteArray());
        QCOMPARE(fileArrived, receives ? fromFile : QByteArray());
        QCOMPARE(currentFolder(), folderBefore);
    }

    // A printer device that hangs fails the label within a bound instead of holding the run for
    // ever: a FIFO nobody reads, one whose reader never reads (the label is larger than the pipe),
    // and one whose reader goes away in the middle of the label (which must not end the program).
    void hungPortGivesUp_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("labelFile"); // ImprimeArquivoPorta; else EnviaPorta
        QTest::addColumn<QString>("message");
        const QString opening =
            QStringLiteral("Problemas ao abrir conexão com a porta <port> da impressora !");
        const QString sending = QStringLiteral("Problemas ao enviar dados para a impressora !");
        QTest::newRow("no reader") << kNoReader << false << opening;
        QTest::newRow("never reads") << kNeverReads << false << opening;
        QTest::newRow("goes away") << kGoesAway << false << opening;
        QTest::newRow("label file, no reader")
            << kNoReader << true << QStringLiteral("Problemas ao abrir a porta <port> da impressora !");
        QTest::newRow("label file, never reads") << kNeverReads << true << sending;
        QTest::newRow("label file, goes away") << kGoesAway << true << sending;
    }
    void hungPortGivesUp() {
        QFETCH(QString, reader);
        QFETCH(bool, labelFile);
        QFETCH(QString, message);
        FifoPrinter printer(m_dir.filePath(QStringLiteral("impressora-travada")));
        QByteArray label(64 * 1024, 'X');
        if (reader != kNoReader) {
            printer.openReader();
            const int capacity = printer.shrink();
            QVERIFY(capacity > 0);
            label = QByteArray(4 * capacity, 'X');
        }
        const QString file = m_dir.filePath(QStringLiteral("etiqueta_grande"));
        QVERIFY(writeFile(file, label));

        QString shown;
        ProbeRun run;
        const DefaultSigpipe sigpipe;
        // Labels are printed on the generator's own thread.
        std::unique_ptr<QThread> generator(QThread::create([&] {
            if (labelFile) {
                if (run.ImprimeArquivoPorta(file, printer.path()) != 0 && !run.messages.empty())
                    shown = run.messages.front().text;
                return;
            }
            try {
                labels::EnviaPorta(QString::fromLatin1(label), printer.path());
            } catch (const labels::ErroEtiqueta& error) {
                shown = error.message();
            }
        }));
        generator->start();
        if (reader == kGoesAway) {
            // The reader leaves once the label is on its way.
            for (QDeadlineTimer bound(30000); printer.waiting() == 0 && !bound.hasExpired();)
                QThread::msleep(5);
            printer.closeReader();
        }
        const bool ended = generator->wait(QDeadlineTimer(6 * labels::kTempoEscritaDispositivoMs));
        // A print still blocked is let go (its far end opened and read), so that the test can end.
        for (printer.openReader(); !generator->wait(10);)
            printer.received();
        QVERIFY2(ended, "the print was still blocked on the port");
        QCOMPARE(shown, QString(message).replace("<port>", printer.path()));
    }
};

QTEST_MAIN(TestPrinterOutput)
#include "tst_printer_output.moc"
