#pragma once
// A private PostgreSQL cluster for a test: initdb in a temporary folder, the server on a free
// loopback port (and a socket in that folder), a database "plant" with the compatibility functions,
// stopped and removed when the object goes. Run as root, the server runs as the "postgres" account
// (the server refuses root). The server programs are Debian's (pg_config --bindir).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <unistd.h>

namespace pgtest {

// The folder of Debian's server programs (initdb, pg_ctl, ...).
inline QString serverProgramsFolder() {
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString folder = QString::fromUtf8(config.readAllStandardOutput()).trimmed();
        if (QFile::exists(folder + QStringLiteral("/initdb")))
            return folder;
    }
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

// Runs a program, as the server's account when this process is root (unless asServerAccount is
// false); its output, trimmed, in `output`. True when it ended with 0 within two minutes.
inline bool runProgram(QStringList command, bool asServerAccount, QString* output) {
    if (asServerAccount && ::geteuid() == 0)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--")} +
                  command;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QDir::tempPath());
    process.start(command.takeFirst(), command);
    const bool done = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                      process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAll()).trimmed();
    return done;
}

} // namespace pgtest

class PostgresqlCluster {
public:
    PostgresqlCluster() = default;
    ~PostgresqlCluster() { stop(); }
    PostgresqlCluster(const PostgresqlCluster&) = delete;
    PostgresqlCluster& operator=(const PostgresqlCluster&) = delete;

    // Creates and starts the cluster; false with the reason when it cannot.
    bool start(QString* error) {
        if (!m_folder.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        m_bin = pgtest::serverProgramsFolder();
        if (!QFile::exists(m_bin + QStringLiteral("/initdb")))
            return fail(error, QStringLiteral("no PostgreSQL server programs in ") + m_bin);
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return fail(error, QStringLiteral("no free port"));
        m_port = probe.serverPort();
        probe.close();
        if (::geteuid() == 0) {
            // The server's account must reach and own its folder.
            QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther);
            if (!run({QStringLiteral("chown"), QStringLiteral("postgres"), m_folder.path()}, error, false))
                return false;
        }
        if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"),
                  QStringLiteral("postgres"), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                 error))
            return false;
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c max_connections=50")
                                    .arg(m_port)
                                    .arg(m_folder.path());
        if (!run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-o"),
                  options, QStringLiteral("-l"), m_folder.filePath(QStringLiteral("server.log")),
                  QStringLiteral("-w"), QStringLiteral("start")},
                 error))
            return false;
        m_started = true;
        return sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE plant"), error) &&
               sql(QStringLiteral("plant"), QStringLiteral("CREATE EXTENSION IF NOT EXISTS orafce"), error);
    }
    // Stops the server (fast: open sessions are cut).
    void stop() {
        if (!m_started)
            return;
        run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
            nullptr);
        m_started = false;
    }
    // Stops and starts the server again, as a restart of the plant's server.
    bool restart(QString* error) {
        stop();
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                    .arg(m_port)
                                    .arg(m_folder.path());
        m_started =
            run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-o"),
                 options, QStringLiteral("-l"), m_folder.filePath(QStringLiteral("server.log")),
                 QStringLiteral("-w"), QStringLiteral("start")},
                error);
        return m_started;
    }

    QString url(const QString& database = QStringLiteral("plant")) const {
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(m_port).arg(database);
    }
    QString log() const {
        QFile file(m_folder.filePath(QStringLiteral("server.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).right(2000) : QString();
    }

private:
    QString dataFolder() const { return m_folder.filePath(QStringLiteral("data")); }
    static bool fail(QString* error, const QString& text) {
        if (error)
            *error = text;
        return false;
    }
    // Runs a program (see pgtest::runProgram); its output and the server's log are the failure.
    bool run(const QStringList& command, QString* error, bool asServerAccount = true) const {
        QString output;
        return pgtest::runProgram(command, asServerAccount, &output) ||
               fail(error, output + QLatin1Char('\n') + log());
    }
    bool sql(const QString& database, const QString& statement, QString* error) const {
        return run({QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), url(database),
                    QStringLiteral("-c"), statement},
                   error, false);
    }

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/plant-pg-XXXXXX")};
    QString m_bin;
    quint16 m_port = 0;
    bool m_started = false;
};
