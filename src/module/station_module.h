#pragma once
// The module's entry points as the host calls them (looked up by name after loading the library).
// None returns a value and no exception leaves them: failures are reported through the module's
// error window.

#include "db/host_connection.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STATION_MODULE_EXPORT __attribute__((visibility("default")))

// Hands over the host's open connection (the second argument) and the session; the first and third
// arguments are ignored.
STATION_MODULE_EXPORT void DBSync(void* host, const struct StationHostConnection* connection, void* reserved);
// Opens a new station window, modal or modeless; the first argument is ignored.
STATION_MODULE_EXPORT void Ex_F_ProducaoAutomatizada(void* host, bool modal);
// Frees what the module created when it was loaded. Called once, before the library is unloaded.
STATION_MODULE_EXPORT void LibExit(void);

typedef void (*StationDBSyncFunction)(void*, const struct StationHostConnection*, void*);
typedef void (*StationOpenStationFunction)(void*, bool);
typedef void (*StationLibExitFunction)(void);

#ifdef __cplusplus
}
#endif
