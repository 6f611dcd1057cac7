// The host launcher as a service: options from a configuration file, the service manager's notify
// protocol (ready, watchdog pings, stopping) checked on a socket the test listens on as the manager
// would, the status page while the station runs, and SIGTERM in the middle of a stream of boxes:
// the box in progress ends whole, every box the station took is recorded once, with its label
// printed or kept pending, and the process ends 0.
#include "../labels/raw_listener.h"
#include "db/database.h"
#include "demo_plant.h"
#include "free_port.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The service manager's end of the notify protocol: a datagram socket that keeps what it gets.
class NotifySocket {
public:
    explicit NotifySocket(const QString& path) : m_path(path) {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket() {
        if (m_fd >= 0)
            ::close(m_fd);
        QFile::remove(m_path);
    }
    bool bound() const { return m_bound; }
    // Every state line received so far.
    QStringList lines() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
            m_lines += QString::fromUtf8(buffer, n).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return m_lines;
    }

private:
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
    QStringList m_lines;
};

// A page of the station's status server, as an HTTP client gets it.
QByteArray fetch(QNetworkAccessManager& client, const QString& url, int* status = nullptr) {
    QNetworkReply* reply = client.get(QNetworkRequest(QUrl(url)));
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
        reply->abort();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

qint64 count(const QString& path, const QString& sql) {
    db::TDatabase database(QStringLiteral("Check"));
    database.open(path, db::TDatabase::OpenMode::ReadOnly);
    return database.execute(sql).rows.at(0).at(0).asInteger();
}

} // namespace

class TestHostService : public QObject {
    Q_OBJECT

    DemoPlant m_plant;

private slots:
    void sigtermInTheMiddleOfAStreamLosesNothing() {
        QTemporaryDir dir;
        const QString path = m_plant.freshCopy();
        const quint16 stationPort = portaLivre();
        RawListener printer;
        {
            db::TDatabase database(QStringLiteral("Prepare"));
            database.open(path);
            database.execute(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1 "
                                            "where id_linha_producao = 3")
                                 .arg(stationPort));
            database.execute(
                QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1'")
                    .arg(printer.url()));
        }
        const qint64 recordsBefore =
            count(path, QStringLiteral("select count(*) from zolta_pcp.producao_automatica"));
        const qint64 stockBefore = count(path, QStringLiteral("select count(*) from zolta_pcp.lote_entrada"));
        // Everything from the configuration file, as the service unit runs it.
        const QString config = dir.filePath(QStringLiteral("station.conf"));
        const quint16 statusPort = portaLivre();
        {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                QStringLiteral("[station]\ndatabase=%1\nworkstation=ESTACAO-TESTE\nline=3\nstart=true\n"
                               "status=127.0.0.1:%2\n")
                    .arg(path)
                    .arg(statusPort)
                    .toUtf8());
        }
        NotifySocket manager(dir.filePath(QStringLiteral("notify")));
        QVERIFY(manager.bound());

        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("NOTIFY_SOCKET", dir.filePath(QStringLiteral("notify")));
        env.insert("WATCHDOG_USEC", "2000000");
        // Its output goes to the journal: each message with its priority, the monitoring lines too.
        env.insert("JOURNAL_STREAM", "8:1234");
        env.insert("QT_LOGGING_RULES", "station.monitor.debug=true");
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(STATION_HOST_FILE), {"--config", config, "--service"});
        QVERIFY(QTest::qWaitFor([&] { return manager.lines().contains(QStringLiteral("READY=1")); }, 30000));

        QProcess simulator;
        simulator.start(QStringLiteral(LINESIM_FILE),
                        {"torfresma", "--connect", QStringLiteral("127.0.0.1:%1").arg(stationPort),
                         "--from-database", path, "--line", "3", "--interval", "100", "--linger", "1000"});
        QByteArray played;
        const bool answered = QTest::qWaitFor(
            [&] {
                played += simulator.readAllStandardOutput();
                return played.count("answer ") >= 8;
            },
            30000);
        QVERIFY2(answered, played + simulator.readAllStandardError());
        // The status page shows the run while it goes on.
        QNetworkAccessManager client;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(statusPort);
        QJsonObject status;
        QVERIFY(QTest::qWaitFor(
            [&] {
                status = QJsonDocument::fromJson(fetch(client, base + QStringLiteral("/status"))).object();
                const QJsonObject today = status.value(QStringLiteral("today")).toObject();
                return today.value(QStringLiteral("accepted")).toInt() +
                           today.value(QStringLiteral("rejected")).toInt() >=
                       4;
            },
            20000));
        QCOMPARE(status.value(QStringLiteral("line")).toObject().value(QStringLiteral("id")).toString(),
                 QStringLiteral("3"));
        QCOMPARE(status.value(QStringLiteral("supplierMode")).toString(), QStringLiteral("Torfresma"));
        QVERIFY(status.value(QStringLiteral("lastBox")).isObject());
        QVERIFY(
            status.value(QStringLiteral("equipment")).toObject().value(QStringLiteral("connected")).toBool());
        int code = 0;
        const QByteArray metrics = fetch(client, base + QStringLiteral("/metrics"), &code);
        QCOMPARE(code, 200);
        QVERIFY2(metrics.contains("station_boxes_total{outcome=\"accepted\"}"), metrics.constData());
        QVERIFY(fetch(client, base + QStringLiteral("/"), &code).contains("Caixas por hora"));
        QCOMPARE(code, 200);
        // The page as a browser shows it (scripts/install-deps.sh installs the browser).
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        QVERIFY2(!chromium.isEmpty(), "chromium is not installed");
        QProcess browser;
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                 "--user-data-dir=" + dir.filePath(QStringLiteral("browser")), "--dump-dom",
                                 base + QStringLiteral("/")});
        QVERIFY(QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 60000));
        const QString page = QString::fromUtf8(browser.readAllStandardOutput());
        QVERIFY2(page.contains(QStringLiteral("Caixas por hora")) &&
                     page.contains(QStringLiteral("LINHA 03")),
                 qPrintable(page.left(2000) + QString::fromUtf8(browser.readAllStandardError())));

        // The watchdog is pinged while the line runs (every half period).
        QVERIFY(
            QTest::qWaitFor([&] { return manager.lines().count(QStringLiteral("WATCHDOG=1")) >= 2; }, 10000));
        ::kill(static_cast<pid_t>(host.processId()), SIGTERM);
        QVERIFY(QTest::qWaitFor([&] { return host.state() == QProcess::NotRunning; }, 60000));
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        const QString errors = QString::fromUtf8(host.readAllStandardError());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(out + errors));
        QVERIFY2(errors.contains(QStringLiteral("\n<7>Valor Retorno GetValue(PLC) valido: ")),
                 qPrintable(errors.left(3000)));
        QVERIFY2(out.contains(QStringLiteral("Parada pedida (sinal %1)").arg(SIGTERM)), qPrintable(out));
        simulator.kill();
        simulator.waitForFinished(5000);
        played += simulator.readAllStandardOutput();

        const QStringList states = manager.lines();
        QVERIFY(states.contains(QStringLiteral("STOPPING=1")));
        QVERIFY(states.indexOf(QStringLiteral("READY=1")) < states.indexOf(QStringLiteral("STOPPING=1")));

        // Every answered box is recorded once; a box taken as the stop came may be recorded without
        // its answer (the line sends it again), never the other way round.
        const qint64 answers = played.count("answer ");
        const qint64 records =
            count(path, QStringLiteral("select count(*) from zolta_pcp.producao_automatica")) - recordsBefore;
        const qint64 stock =
            count(path, QStringLiteral("select count(*) from zolta_pcp.lote_entrada")) - stockBefore;
        QVERIFY2(records >= answers && records <= answers + 1,
                 qPrintable(QStringLiteral("%1 records, %2 answers").arg(records).arg(answers)));
        // Whole boxes: each stock entry with its record, and its label printed or kept pending.
        QCOMPARE(count(path, QStringLiteral("select count(*) from zolta_pcp.lote_entrada le where not exists "
                                            "(select 1 from zolta_pcp.producao_automatica pa "
                                            "where pa.id_lote_entrada = le.id_lote_entrada)")),
                 qint64(0));
        const qint64 pending =
            count(path, QStringLiteral("select count(*) from zolta_pcp.etiqueta_caixa_pendente"));
        QVERIFY(printer.waitFor(static_cast<int>(stock - pending)));
    }
};

QTEST_GUILESS_MAIN(TestHostService)
#include "tst_host_service.moc"
