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
// The search dialogs the module created when it was loaded, for the host's own windows: 1
// TF_PesquisaGlobal, 2 TF_PesquisaGlobal2, 3 TF_PesquisaGlobal5, 4 TF_PesquisaGlobal5Report (the
// classes of dialogs/global_search.h). Null for any other number or once LibExit has run; the module
// keeps ownership.
STATION_MODULE_EXPORT void* StationSearchDialog(int which);

typedef void (*StationDBSyncFunction)(void*, const struct StationHostConnection*, void*);
typedef void (*StationOpenStationFunction)(void*, bool);
typedef void (*StationLibExitFunction)(void);
typedef void* (*StationSearchDialogFunction)(int);

#ifdef __cplusplus
}
#endif
