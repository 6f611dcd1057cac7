#pragma once
// A primary PostgreSQL server and its synchronous standby for a test: two private clusters in one
// temporary folder, each on a free loopback port (and a socket in that folder), stopped and removed
// when the object goes. The primary is made with initdb and holds a database "plant" without the
// compatibility extension (creating that is the plant tool's part); the standby is a base backup of
// it (pg_basebackup -R: it follows the primary through the primary_conninfo the backup wrote) and
// answers reads while it follows. The primary waits for the standby at every commit: its
// synchronous_standby_names, given on its command line so that the standby does not inherit it,
// names the standby's application name. A failover kills the primary (an immediate stop: no
// shutdown, as in a crash) and promotes the standby. Run as root, the servers run as the "postgres"
// account (the server refuses root). The server programs are Debian's (pg_config --bindir).

#include "postgresql_cluster.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <unistd.h>

class ReplicatedCluster {
public:
    ReplicatedCluster() = default;
    ~ReplicatedCluster() {
        stop(m_standby);
        stop(m_primary);
    }
    ReplicatedCluster(const ReplicatedCluster&) = delete;
    ReplicatedCluster& operator=(const ReplicatedCluster&) = delete;

    // Creates and starts both servers, and returns once the standby is the primary's synchronous
    // one; false with the reason when it cannot.
    bool start(QString* error) {
        if (!m_folder.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        m_bin = pgtest::serverProgramsFolder();
        if (!QFile::exists(m_bin + QStringLiteral("/initdb")))
            return fail(error, QStringLiteral("no PostgreSQL server programs in ") + m_bin);
        if (::geteuid() == 0) {
            // The servers' account must reach and own the folder.
            QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther);
            if (!run({QStringLiteral("chown"), QStringLiteral("postgres"), m_folder.path()}, error, false))
                return false;
        }
        m_primary.port = freePort();
        m_standby.port = freePort();
        if (!m_primary.port || !m_standby.port || m_primary.port == m_standby.port)
            return fail(error, QStringLiteral("no free ports"));
        const QString synchronous =
            QStringLiteral(" -c synchronous_standby_names=%1 -c synchronous_commit=on").arg(kStandbyName);
        if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), dataFolder(m_primary),
                  QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                 error) ||
            !startServer(m_primary, synchronous, error))
            return false;
        // Nothing commits on the primary before its synchronous standby follows it: a commit would
        // wait for it.
        const QString backupSource =
            QStringLiteral("host=127.0.0.1 port=%1 user=postgres application_name=%2")
                .arg(m_primary.port)
                .arg(kStandbyName);
        if (!run({m_bin + QStringLiteral("/pg_basebackup"), QStringLiteral("-D"), dataFolder(m_standby),
                  QStringLiteral("-R"), QStringLiteral("-X"), QStringLiteral("stream"), QStringLiteral("-c"),
                  QStringLiteral("fast"), QStringLiteral("-d"), backupSource},
                 error) ||
            !startServer(m_standby, QString(), error))
            return false;
        // Then the database "plant", once the standby has replayed it too (a synchronous commit waits
        // for the standby to keep the change, not to apply it).
        const auto standbyFollows = [this] {
            QString state;
            return query(primaryUrl(QStringLiteral("postgres")),
                         QStringLiteral(
                             "select sync_state from pg_stat_replication where application_name = '%1'")
                             .arg(kStandbyName),
                         &state, nullptr) &&
                   state == QLatin1String("sync");
        };
        const auto standbyHasPlant = [this] {
            return query(standbyUrl(), QStringLiteral("select 1"), nullptr, nullptr);
        };
        if (!waitFor(standbyFollows))
            return fail(error,
                        QStringLiteral("the standby never became the primary's synchronous standby\n") +
                            log());
        if (!query(primaryUrl(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE plant"), nullptr,
                   error))
            return false;
        if (!waitFor(standbyHasPlant))
            return fail(error, QStringLiteral("the standby never replayed the database plant\n") + log());
        return true;
    }

    // The primary dies at once, as in a crash: its sessions are cut, nothing is written on the way.
    bool killPrimary(QString* error) {
        const bool stopped = pgCtl(
            m_primary, {QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")}, error);
        m_primary.running = !stopped;
        return stopped;
    }
    // The standby becomes the primary: pg_ctl returns once it takes writes.
    bool promoteStandby(QString* error) { return pgCtl(m_standby, {QStringLiteral("promote")}, error); }

    // Both servers, the primary first, as a plant's stations name them; `options` (a URL query,
    // "target_session_attrs=any") as given.
    QString url(const QString& database = QStringLiteral("plant"), const QString& options = QString()) const {
        return QStringLiteral("postgresql://postgres@%1,%2/%3%4")
            .arg(primaryAddress(), standbyAddress(), database,
                 options.isEmpty() ? QString() : QLatin1Char('?') + options);
    }
    QString primaryUrl(const QString& database = QStringLiteral("plant")) const {
        return serverUrl(m_primary, database);
    }
    QString standbyUrl(const QString& database = QStringLiteral("plant")) const {
        return serverUrl(m_standby, database);
    }
    // "127.0.0.1:port" of each server, for a URL that names them in another order.
    QString primaryAddress() const { return address(m_primary); }
    QString standbyAddress() const { return address(m_standby); }
    // The end of both servers' logs, for a failure's message.
    QString log() const {
        QString text;
        for (const Server* server : {&m_primary, &m_standby}) {
            QFile file(logFile(*server));
            if (file.open(QIODevice::ReadOnly))
                text += QStringLiteral("== %1\n%2\n")
                            .arg(server->name, QString::fromUtf8(file.readAll()).right(2000));
        }
        return text;
    }

private:
    inline static const QString kStandbyName = QStringLiteral("standby");

    struct Server {
        QString name;
        quint16 port = 0;
        bool running = false;
    };

    static quint16 freePort() {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
    }
    // Whether the condition held within a minute, asked every 100 ms.
    static bool waitFor(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(60000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }
    static bool fail(QString* error, const QString& text) {
        if (error)
            *error = text;
        return false;
    }
    static QString address(const Server& server) { return QStringLiteral("127.0.0.1:%1").arg(server.port); }
    static QString serverUrl(const Server& server, const QString& database) {
        return QStringLiteral("postgresql://postgres@%1/%2").arg(address(server), database);
    }
    QString dataFolder(const Server& server) const { return m_folder.filePath(server.name); }
    QString logFile(const Server& server) const {
        return m_folder.filePath(server.name + QStringLiteral(".log"));
    }

    bool startServer(Server& server, const QString& extraOptions, QString* error) {
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c max_connections=50")
                                    .arg(server.port)
                                    .arg(m_folder.path()) +
                                extraOptions;
        server.running = pgCtl(
            server,
            {QStringLiteral("-o"), options, QStringLiteral("-l"), logFile(server), QStringLiteral("start")},
            error);
        return server.running;
    }
    void stop(Server& server) {
        if (server.running)
            pgCtl(server, {QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")}, nullptr);
        server.running = false;
    }
    bool pgCtl(const Server& server, const QStringList& arguments, QString* error) const {
        return run(QStringList{m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataFolder(server),
                               QStringLiteral("-w")} +
                       arguments,
                   error);
    }
    // Runs a program (see pgtest::runProgram); its output, and the servers' logs on a failure.
    bool run(const QStringList& command, QString* error, bool asServerAccount = true,
             QString* output = nullptr) const {
        QString text;
        const bool done = pgtest::runProgram(command, asServerAccount, &text);
        if (output)
            *output = text;
        return done || fail(error, text + QLatin1Char('\n') + log());
    }
    // One statement through psql; the value it printed in `value`.
    bool query(const QString& url, const QString& statement, QString* value, QString* error) const {
        return run({QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                    QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), url, QStringLiteral("-c"), statement},
                   error, false, value);
    }

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/plant-pg-pair-XXXXXX")};
    QString m_bin;
    Server m_primary{QStringLiteral("primary")};
    Server m_standby{QStringLiteral("standby")};
};
