/*
 * Reads each setting from the process environment at every call and keeps no copy.
 */
#include "module/installation_settings.h"

#include <QFile>
#include <QProcessEnvironment>

namespace shell {

QString databaseRolePassword() {
    // A named file takes precedence outright: if it cannot be opened the result is empty, and
    // STATION_ROLE_PASSWORD is not consulted.
    if (const QString path = qEnvironmentVariable("STATION_ROLE_PASSWORD_FILE"); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readLine()).trimmed();
        return QString();
    }
    return qEnvironmentVariable("STATION_ROLE_PASSWORD");
}

QProcessEnvironment childProcessEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("STATION_ROLE_PASSWORD"));
    return environment;
}

QString errorSoundFile() {
    return qEnvironmentVariable("STATION_ERROR_SOUND");
}

int databaseStallLimitSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("STATION_DB_STALL_SECONDS", &ok);
    // Zero is accepted; unset, non-numeric or negative values such as -5 give 180.
    return ok && seconds >= 0 ? seconds : kDatabaseStallLimitSeconds;
}

} // namespace shell
