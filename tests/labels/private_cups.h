#pragma once
// A private print spooler for a test program: cupsd with its own configuration in a temporary
// folder, listening only on a socket file, with raw queues whose device is a socket on 127.0.0.1
// (a RawListener of the test captures what each queue prints). CUPS_SERVER points the process at it.
//
// Runs as root (CI) and as an ordinary user: as root cupsd runs its backends as "lp", so the folder
// is made readable for it; as another user cupsd runs everything as that user.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class PrivateCups {
public:
    struct Queue {
        QString name;
        quint16 port; // socket://127.0.0.1:port
    };

    ~PrivateCups() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    // The cupsd program, or empty when it is not installed (scripts/install-deps.sh installs it).
    static QString program() {
        QString found = QStandardPaths::findExecutable(QStringLiteral("cupsd"));
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(
                QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        return found;
    }

    // Starts cupsd with the queues (the default one first) and waits until it lists them. On failure
    // `error` says why, with the end of cupsd's log.
    bool start(const std::vector<Queue>& queues, QString* error) {
        const QString cupsd = program();
        if (cupsd.isEmpty()) {
            *error =
                QStringLiteral("cupsd is not installed (scripts/install-deps.sh installs the cups package)");
            return false;
        }
        // A socket file's path must stay short; the temporary folder of the system is.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/station-cups-XXXXXX"));
        if (!m_dir->isValid()) {
            *error = QStringLiteral("no temporary folder for cupsd");
            return false;
        }
        const QString base = m_dir->path();
        ::chmod(base.toLocal8Bit().constData(), 0755);
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd", "ssl"})
            QDir(base).mkpath(QLatin1String(sub));

        QString files = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                       "CacheDir %1/cache\nStateDir %1/state\nServerKeychain %1/ssl\n"
                                       "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                       "PageLog %1/log/page_log\nPrintcap %1/printcap\n")
                            .arg(base);
        if (::geteuid() != 0) {
            // cupsd cannot change users here: it runs its backends as the one running the test.
            const passwd* user = ::getpwuid(::geteuid());
            const group* primary = ::getgrgid(::getegid());
            files +=
                QStringLiteral("User %1\nGroup %2\nSystemGroup %2\n")
                    .arg(QString::fromLocal8Bit(user->pw_name), QString::fromLocal8Bit(primary->gr_name));
        }
        const QString daemon =
            QStringLiteral("Listen %1/cups.sock\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                           "DefaultAuthType None\nJobRetryInterval 1\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                           "</Policy>\n")
                .arg(base);
        QString printers;
        for (size_t i = 0; i < queues.size(); ++i)
            printers += QStringLiteral("<%1 %2>\nInfo %2\nDeviceURI socket://127.0.0.1:%3\nState Idle\n"
                                       "Accepting Yes\nShared No\n</%4>\n")
                            .arg(i == 0 ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer"),
                                 queues[i].name)
                            .arg(queues[i].port)
                            .arg(i == 0 ? QStringLiteral("DefaultPrinter") : QStringLiteral("Printer"));
        if (!write(base + QStringLiteral("/cups-files.conf"), files) ||
            !write(base + QStringLiteral("/cupsd.conf"), daemon) ||
            !write(base + QStringLiteral("/printers.conf"), printers)) {
            *error = QStringLiteral("cannot write the configuration of cupsd");
            return false;
        }

        m_socket = base + QStringLiteral("/cups.sock");
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(cupsd,
                      {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("-s"), base + QStringLiteral("/cups-files.conf")});
        if (!m_cupsd.waitForStarted(10000)) {
            *error = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
            return false;
        }
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (m_cupsd.state() == QProcess::NotRunning)
                break;
            if (listsEveryQueue(queues))
                return true;
            QThread::msleep(50);
        }
        *error = QStringLiteral("cupsd did not come up: %1\n%2")
                     .arg(QString::fromLocal8Bit(m_cupsd.readAll()), logTail());
        return false;
    }

    QString logTail() const {
        QFile log(m_dir ? m_dir->filePath(QStringLiteral("log/error_log")) : QString());
        if (!log.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLocal8Bit(log.readAll().right(4000));
    }

    // Jobs of the queue the spooler has not completed (pending, held, processing).
    static int unfinishedJobs(const QString& queue) {
        cups_job_t* jobs = nullptr;
        const int count =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(count, jobs);
        return count;
    }

private:
    static bool write(const QString& path, const QString& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
    }
    static bool listsEveryQueue(const std::vector<Queue>& queues) {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        size_t found = 0;
        for (const Queue& queue : queues)
            if (cupsGetDest(queue.name.toUtf8().constData(), nullptr, count, dests))
                ++found;
        cupsFreeDests(count, dests);
        return found == queues.size();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
    QProcess m_cupsd;
};
