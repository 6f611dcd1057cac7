#pragma once
// The connection a host hands to the module: which engine, and that engine's native handle.
// The module adopts the handle (it never closes it); the host keeps owning it.

#ifdef __cplusplus
extern "C" {
#endif

enum StationEngineKind { STATION_ENGINE_SQLITE = 1, STATION_ENGINE_POSTGRESQL = 2 };

struct StationHostConnection {
    int engine;   // a StationEngineKind
    void* handle; // sqlite3* or PGconn*
};

#ifdef __cplusplus
}
#endif
