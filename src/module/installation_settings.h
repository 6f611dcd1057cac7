#pragma once
// Settings of the installation that do not live in the plant database. Each is read from the
// environment of the host process when asked for (see docs/operations.md).

#include <QProcessEnvironment>
#include <QString>

namespace shell {

// The database role every connection enables, and where its password comes from: the file named by
// STATION_ROLE_PASSWORD_FILE (first line), else STATION_ROLE_PASSWORD. Empty when neither is set.
// Never shown or logged.
inline constexpr const char* kDatabaseRole = "ZOLTA_USER";
QString databaseRolePassword();

// The environment for programs the station starts (the sound player, printing tools): the host's,
// without the role password.
QProcessEnvironment childProcessEnvironment();

// The error sound of the standard message window: STATION_ERROR_SOUND (a WAV file).
QString errorSoundFile();

// How long a box waits for a plant database that another program keeps locked before the box is
// given up (its failure record is written and the line goes on): STATION_DB_STALL_SECONDS, else
// three minutes.
inline constexpr int kDatabaseStallLimitSeconds = 180;
int databaseStallLimitSeconds();

} // namespace shell
