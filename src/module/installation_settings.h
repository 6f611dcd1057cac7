#pragma once
// Settings of the installation that do not live in the plant database. Each is read from the
// environment of the host process when asked for (see docs/operations.md).

#include <QString>

namespace shell {

// The database role every connection enables, and where its password comes from: the file named by
// STATION_ROLE_PASSWORD_FILE (first line), else STATION_ROLE_PASSWORD. Empty when neither is set.
// Read once; the environment variable is then removed from the process. Never shown or logged.
inline constexpr const char* kDatabaseRole = "ZOLTA_USER";
QString databaseRolePassword();

// The error sound of the standard message window: STATION_ERROR_SOUND (a WAV file).
QString errorSoundFile();

} // namespace shell
