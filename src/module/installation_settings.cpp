#include "module/installation_settings.h"

#include <QFile>

namespace shell {

namespace {

QString readRolePassword() {
    QString password;
    if (const QString path = qEnvironmentVariable("STATION_ROLE_PASSWORD_FILE"); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            password = QString::fromUtf8(file.readLine()).trimmed();
    } else {
        password = qEnvironmentVariable("STATION_ROLE_PASSWORD");
    }
    // Programs the station starts (the sound player, printing tools) must not inherit it.
    qunsetenv("STATION_ROLE_PASSWORD");
    return password;
}

} // namespace

QString databaseRolePassword() {
    static const QString password = readRolePassword();
    return password;
}

QString errorSoundFile() {
    return qEnvironmentVariable("STATION_ERROR_SOUND");
}

} // namespace shell
