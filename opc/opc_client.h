// The OPC client library the station loads at run time (WTClient.so beside the host program) to
// reach a line controller's tags. Plain C calls on 32-bit handles: connect to a server, make a
// group, add items (tags) to it, read and write their values, remove them and disconnect.
//
// The server name is the controller's OPC UA endpoint URL (opc.tcp://host:port[/path]); the
// library speaks OPC UA binary without message security, with an anonymous session. An item name
// that is a full NodeId text ("ns=2;s=Linha01.DTR", "ns=3;i=1001") is used as given; any other
// name is a string identifier in the controller's namespace (setting STATION_OPC_NAMESPACE, 1 when
// unset). Every exchange with the server is bounded by STATION_OPC_TIMEOUT_MS (2000 when unset); a
// call makes at most a few (a reconnection, its request). A connection that
// broke is opened again by the next call that needs it, at most once every 2 seconds; until then
// calls on it fail at once.
//
// No call keeps a pointer it was given; texts are UTF-8 and zero-terminated. A failed call says
// why through OPCLastError() on the same thread.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The kinds of value a variant holds (the codes of an OLE variant's type).
enum {
    OPC_VT_EMPTY = 0,
    OPC_VT_I4 = 3,
    OPC_VT_R8 = 5,
    OPC_VT_BSTR = 8,
    OPC_VT_BOOL = 11,
    OPC_VT_UI4 = 19,
    OPC_VT_I8 = 20,
};

// Largest text a variant carries, terminator included; a longer tag value fails the read.
#define OPC_VARIANT_TEXT_CAPACITY 256

typedef struct OpcVariant {
    uint16_t vt;
    int64_t integer;                      // OPC_VT_I4, OPC_VT_UI4, OPC_VT_I8; OPC_VT_BOOL: -1 true, 0 false
    double real;                          // OPC_VT_R8
    char text[OPC_VARIANT_TEXT_CAPACITY]; // OPC_VT_BSTR
} OpcVariant;

// Item quality as OPC reports it.
enum { OPC_QUALITY_BAD = 0, OPC_QUALITY_UNCERTAIN = 0x40, OPC_QUALITY_GOOD = 0xC0 };

// Connection handle, or -1 when the server cannot be reached. `machine` is not needed: the
// endpoint URL names the machine. `buffering` is accepted and not used.
int32_t ConnectOPC(const char* machine, const char* server, int32_t buffering);
// Group handle, or -1. Update rate and dead band are accepted and not used (values are read on
// demand, not subscribed to).
int32_t AddOPCGroup(int32_t connection, const char* name, int32_t* updateRate, float* deadBand);
// Item handle, or -1 when the name is malformed or the controller does not know the tag.
int32_t AddOPCItem(int32_t connection, int32_t group, const char* item);
// Reads the item's current value into `value` (left as it was when the read fails), its source
// time (a Windows file time: 100 ns units since 1601-01-01 UTC) and its quality. 0 on success.
int32_t ReadOPCItem(int32_t connection, int32_t group, int32_t item, OpcVariant* value, int64_t* fileTime,
                    int32_t* quality);
// Writes `value` to the item. A text written to a tag of another type is converted to that type
// ("1" to true or to 1). `flags` is accepted and not used. 0 on success.
int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const OpcVariant* value, int32_t flags);
// Reads `count` items of the group in one request, so the values are of one moment of the
// controller: each as ReadOPCItem gives it (values[i] left as it was when results[i] is not 0).
// fileTimes and qualities may be null. 0 when the request went through (OPCLastError then says why
// the last item that failed did); -1 (nothing read) when it did not or a handle is unknown. At most
// OPC_MAX_ITEMS_PER_READ items.
#define OPC_MAX_ITEMS_PER_READ 1000
int32_t ReadOPCItems(int32_t connection, int32_t group, int32_t count, const int32_t* items,
                     OpcVariant* values, int64_t* fileTimes, int32_t* qualities, int32_t* results);
void RemoveOPCItem(int32_t connection, int32_t group, int32_t item);
void RemoveOPCGroup(int32_t connection, int32_t group);
void DisconnectOPC(int32_t connection);
// Items the connection holds, -1 for an unknown connection.
int32_t NumberOfOPCItems(int32_t connection);
// The name of the connection's index-th item (0-based, in the order added) into `name` (at most
// `size` bytes with the terminator). 0 on success.
int32_t GetOPCItemName(int32_t connection, int32_t index, char* name, int32_t size);
// A file time as a day count since 1899-12-30 (the fraction is the time of day).
double ConvertFileTimeToVBDate(int64_t fileTime);
// Why the last failed call of this thread failed (empty after a call that worked).
const char* OPCLastError(void);

#ifdef __cplusplus
}
#endif
