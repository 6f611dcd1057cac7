// The OPC client library on top of the OPC UA client: handle tables for connections, groups and
// items, values turned into variants and back, and a broken connection opened again on demand.
#include "opc/opc_client.h"

#include "opc/ua/ua_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// C linkage keeps the plain names by which the host looks the calls up at run time, and default
// visibility keeps them exported even when the rest of the library is built with hidden symbols.
#define OPC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReconnectInterval = std::chrono::seconds(2);
constexpr uint32_t kBadNodeIdInvalid = 0x80330000u;
constexpr uint32_t kBadNodeIdUnknown = 0x80340000u;
constexpr uint32_t kBadTypeMismatch = 0x80740000u;
// Day count of 1601-01-01 before 1899-12-30, and 100 ns units in a day.
constexpr double kFileTimeEpochDays = 109205.0;
constexpr double kFileTimeUnitsPerDay = 864000000000.0;

// A trivially destructible buffer: a thread-local with a destructor would pin the library.
thread_local char t_lastError[512];

void clearError() {
    t_lastError[0] = '\0';
}

// Returns -1 so that a caller can set the reason and leave in one statement. The message goes
// through "%s" because it can hold a URL or tag name with percent signs, and it is cut at 511
// bytes to fit the buffer.
int32_t fail(const std::string& message) {
    std::snprintf(t_lastError, sizeof t_lastError, "%s", message.c_str());
    return -1;
}

// Takes the setting only when the whole text is a number within low..high; otherwise the fallback
// applies, not the nearest bound. With the timeout's range of 100 to 600000, "50" and "2000ms"
// both give 2000. A number too large for a long is clamped by strtol and then falls outside the
// range as well.
int settingInt(const char* name, int fallback, int low, int high) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < low || value > high)
        return fallback;
    return static_cast<int>(value);
}

struct Item {
    std::string name;
    opcua::NodeId node;
    int32_t group = 0;
};

// One server connection with its own handle numbering. Its mutex stays locked through the network
// exchange, so calls on one connection wait for each other while other connections go on. No
// function here holds this mutex and g_connectionsMutex at the same time, which rules out a
// deadlock between the two; keep it so.
struct Connection {
    explicit Connection(opcua::ClientSettings settings) : client(std::move(settings)) {}
    opcua::UaClient client;
    std::mutex mutex; // the tables below and the reconnect bookkeeping
    std::map<int32_t, std::string> groups;
    std::map<int32_t, Item> items; // handles grow, so the map keeps the order added
    int32_t nextGroup = 1;
    int32_t nextItem = 1;
    Clock::time_point lastAttempt;
};

std::mutex g_connectionsMutex;
std::map<int32_t, std::shared_ptr<Connection>> g_connections;
int32_t g_nextConnection = 1;

// Hands out a shared owner, so a connection taken from the table by DisconnectOPC on another
// thread stays alive until the call using it ends. The table is locked for the lookup alone, not
// for the exchange that follows.
std::shared_ptr<Connection> findConnection(int32_t handle) {
    std::lock_guard lock(g_connectionsMutex);
    const auto found = g_connections.find(handle);
    return found == g_connections.end() ? nullptr : found->second;
}

// The connection up, opening it again when it broke and the interval since the last try is over.
bool ensureConnected(Connection& connection) {
    if (connection.client.isConnected())
        return true;
    const auto now = Clock::now();
    // A zero lastAttempt means that no attempt was made yet. The interval counts from the start of
    // the last attempt: after one begun at 10.0 s, a call at 11.5 s fails at once and one at 12.0
    // s tries again. Without this wait, calls on a dead line could each block for a full
    // connection timeout.
    if (connection.lastAttempt != Clock::time_point{} && now - connection.lastAttempt < kReconnectInterval) {
        fail("not connected to " + connection.client.settings().endpointUrl + "; trying again shortly");
        return false;
    }
    // Set before connecting, so a failed attempt starts the waiting time too.
    connection.lastAttempt = now;
    if (const opcua::CallResult r = connection.client.connect(); !r) {
        fail(r.error);
        return false;
    }
    return true;
}

// The item, checked to belong to the group; null (with the reason set) otherwise.
const Item* findItem(Connection& connection, int32_t group, int32_t item) {
    // The caller must hold the connection's mutex for as long as it uses the result, which points
    // into the map. Adding other items leaves it valid; erasing this one does not.
    const auto found = connection.items.find(item);
    if (found == connection.items.end() || found->second.group != group) {
        fail("unknown item handle " + std::to_string(item) + " in group " + std::to_string(group));
        return nullptr;
    }
    return &found->second;
}

bool toVariant(const opcua::Value& value, OpcVariant& out) {
    // Filled aside and copied out at the end, so a value that does not fit leaves `out` untouched.
    // The zeroing also supplies the terminator for a text.
    OpcVariant v{};
    if (std::holds_alternative<std::monostate>(value)) {
        v.vt = OPC_VT_EMPTY;
    } else if (const bool* b = std::get_if<bool>(&value)) {
        v.vt = OPC_VT_BOOL;
        v.integer = *b ? -1 : 0;
    } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
        v.vt = OPC_VT_I4;
        v.integer = *i;
    } else if (const uint32_t* u = std::get_if<uint32_t>(&value)) {
        v.vt = OPC_VT_UI4;
        v.integer = *u;
    } else if (const int64_t* l = std::get_if<int64_t>(&value)) {
        v.vt = OPC_VT_I8;
        v.integer = *l;
    } else if (const double* d = std::get_if<double>(&value)) {
        v.vt = OPC_VT_R8;
        v.real = *d;
    } else {
        const std::string& text = std::get<std::string>(value);
        // At most 255 bytes fit beside the terminator: a text of 256 is refused, not cut. One with
        // a zero byte inside is refused too, since a reader of the C text would take it as ending
        // there.
        if (text.size() >= sizeof v.text || text.find('\0') != std::string::npos) {
            fail("value of " + std::to_string(text.size()) + " bytes does not fit a variant");
            return false;
        }
        v.vt = OPC_VT_BSTR;
        std::memcpy(v.text, text.data(), text.size());
    }
    out = v;
    return true;
}

bool fromVariant(const OpcVariant& v, opcua::Value& out) {
    switch (v.vt) {
    case OPC_VT_EMPTY:
        out = std::monostate{};
        return true;
    case OPC_VT_BOOL:
        out = v.integer != 0;
        return true;
    case OPC_VT_I4:
        out = static_cast<int32_t>(v.integer);
        return true;
    case OPC_VT_UI4:
        out = static_cast<uint32_t>(v.integer);
        return true;
    case OPC_VT_I8:
        out = v.integer;
        return true;
    case OPC_VT_R8:
        out = v.real;
        return true;
    case OPC_VT_BSTR:
        // strnlen stops at the end of the array, so a caller's text without a terminator yields
        // 256 bytes and nothing beyond them is read.
        out = std::string(v.text, strnlen(v.text, sizeof v.text));
        return true;
    default:
        fail("variant type " + std::to_string(v.vt) + " cannot be written");
        return false;
    }
}

// A text as a value of the same kind as `model`; false when it does not read as one.
bool textAs(const std::string& text, const opcua::Value& model, opcua::Value& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    if (std::holds_alternative<bool>(model)) {
        if (text == "1" || text == "true" || text == "True")
            out = true;
        else if (text == "0" || text == "false" || text == "False")
            out = false;
        else
            return false;
        return true;
    }
    if (std::holds_alternative<double>(model)) {
        const double d = std::strtod(begin, &end);
        out = d;
        // The text must be used up to its end: "2.5" passes, "2.5 bar" does not. `out` is already
        // set by then, so it counts only when the result is true.
        return !text.empty() && *end == '\0';
    }
    if (std::holds_alternative<int32_t>(model) || std::holds_alternative<uint32_t>(model) ||
        std::holds_alternative<int64_t>(model)) {
        // Parsing stops at the first character that is no digit, and anything left over refuses
        // the text: "12" reads as 12, while "2.5" stops at the point and fails.
        const long long n = std::strtoll(begin, &end, 10);
        if (text.empty() || *end != '\0')
            return false;
        if (std::holds_alternative<int32_t>(model))
            out = static_cast<int32_t>(n);
        else if (std::holds_alternative<uint32_t>(model))
            out = static_cast<uint32_t>(n);
        else
            out = static_cast<int64_t>(n);
        return true;
    }
    return false;
}

} // namespace

OPC_EXPORT int32_t ConnectOPC(const char* /*machine*/, const char* server, int32_t /*buffering*/) {
    clearError();
    const std::string url = server ? server : "";
    if (url.rfind("opc.tcp://", 0) != 0)
        return fail("server name '" + url + "' is not an opc.tcp:// endpoint URL");
    opcua::ClientSettings settings;
    settings.endpointUrl = url;
    settings.timeoutMs = settingInt("STATION_OPC_TIMEOUT_MS", 2000, 100, 600000);
    settings.defaultNamespace = static_cast<uint16_t>(settingInt("STATION_OPC_NAMESPACE", 1, 0, 65535));
    // Connected before it enters the table: a failed attempt leaves no handle behind, and a slow
    // server does not hold up lookups of other connections. Nobody else can see the object yet, so
    // its mutex is not needed here.
    auto connection = std::make_shared<Connection>(settings);
    connection->lastAttempt = Clock::now();
    if (const opcua::CallResult r = connection->client.connect(); !r)
        return fail(r.error);
    std::lock_guard lock(g_connectionsMutex);
    const int32_t handle = g_nextConnection++;
    g_connections.emplace(handle, std::move(connection));
    return handle;
}

OPC_EXPORT int32_t AddOPCGroup(int32_t connection, const char* name, int32_t* /*updateRate*/,
                               float* /*deadBand*/) {
    clearError();
    const auto c = findConnection(connection);
    if (!c)
        return fail("unknown connection handle " + std::to_string(connection));
    std::lock_guard lock(c->mutex);
    // Groups exist in this table alone; nothing is sent to the server. Names are not compared, so
    // adding the same name twice gives two handles.
    const int32_t handle = c->nextGroup++;
    c->groups.emplace(handle, name ? name : "");
    return handle;
}

OPC_EXPORT int32_t AddOPCItem(int32_t connection, int32_t group, const char* item) {
    clearError();
    const auto c = findConnection(connection);
    if (!c)
        return fail("unknown connection handle " + std::to_string(connection));
    std::lock_guard lock(c->mutex);
    if (!c->groups.count(group))
        return fail("unknown group handle " + std::to_string(group));
    const std::string name = item ? item : "";
    opcua::NodeId node;
    if (const opcua::CallResult r = c->client.nodeForTag(name, node); !r)
        return fail(r.error);
    // The tag must exist on the controller; any other status (no value yet) is the controller's.
    if (!ensureConnected(*c))
        return -1;
    // One trial read shows whether the controller knows the node. An answer without any value
    // counts as an unknown node, so the item is not added on an empty reply.
    std::vector<opcua::DataValue> values;
    if (const opcua::CallResult r = c->client.read({node}, values); !r)
        return fail(r.error);
    const uint32_t status = values.empty() ? kBadNodeIdUnknown : values.front().status;
    if (status == kBadNodeIdUnknown || status == kBadNodeIdInvalid)
        return fail("tag '" + name + "' (" + node.toString() + "): " + opcua::statusText(status));
    const int32_t handle = c->nextItem++;
    c->items.emplace(handle, Item{name, node, group});
    return handle;
}

OPC_EXPORT int32_t ReadOPCItems(int32_t connection, int32_t group, int32_t count, const int32_t* items,
                                OpcVariant* values, int64_t* fileTimes, int32_t* qualities,
                                int32_t* results) {
    clearError();
    if (count < 0 || count > OPC_MAX_ITEMS_PER_READ || (count > 0 && (!items || !values || !results)))
        return fail("invalid item list");
    const auto c = findConnection(connection);
    if (!c)
        return fail("unknown connection handle " + std::to_string(connection));
    std::lock_guard lock(c->mutex);
    std::vector<const Item*> found;
    std::vector<opcua::NodeId> nodes;
    // All handles are resolved before anything is sent, so a single unknown one fails the call
    // with the output arrays untouched. A handle listed twice is read twice, because answers are
    // matched by position.
    for (int32_t i = 0; i < count; ++i) {
        found.push_back(findItem(*c, group, items[i]));
        if (!found.back())
            return -1;
        nodes.push_back(found.back()->node);
    }
    if (count == 0)
        return 0;
    if (!ensureConnected(*c))
        return -1;
    std::vector<opcua::DataValue> read;
    if (const opcua::CallResult r = c->client.read(nodes, read); !r)
        return fail(r.error);
    // Answers carry no item names, so with a different count there is no telling which value
    // belongs to which item.
    if (read.size() != nodes.size())
        return fail("the server answered " + std::to_string(read.size()) + " values for " +
                    std::to_string(nodes.size()) + " items");
    for (int32_t i = 0; i < count; ++i) {
        const opcua::DataValue& value = read[static_cast<size_t>(i)];
        // Each item succeeds or fails by itself from here on. A bad status or a value that does
        // not fit a variant sets results[i] to -1 and bad quality, and the loop goes on with
        // values[i] and fileTimes[i] unchanged. Later successes do not clear the reason already
        // set.
        OpcVariant converted{};
        bool ok = false;
        if (opcua::isBad(value.status))
            fail("reading '" + found[static_cast<size_t>(i)]->name + "': " + opcua::statusText(value.status));
        else
            ok = toVariant(value.value, converted);
        results[i] = ok ? 0 : -1;
        if (qualities)
            qualities[i] = !ok                            ? OPC_QUALITY_BAD
                           : (value.status & 0x40000000u) ? OPC_QUALITY_UNCERTAIN
                                                          : OPC_QUALITY_GOOD;
        if (!ok)
            continue;
        values[i] = converted;
        // A server may leave out the source time, which then is 0; its own time stands in.
        if (fileTimes)
            fileTimes[i] = value.sourceTimestamp != 0 ? value.sourceTimestamp : value.serverTimestamp;
    }
    return 0;
}

OPC_EXPORT int32_t ReadOPCItem(int32_t connection, int32_t group, int32_t item, OpcVariant* value,
                               int64_t* fileTime, int32_t* quality) {
    // ReadOPCItems insists on a place for the value, so a local one is passed and `value` may be
    // null here. Quality is reported even for a failed read, the value only for a good one.
    OpcVariant read = value ? *value : OpcVariant{};
    int32_t itemQuality = OPC_QUALITY_BAD;
    int32_t result = -1;
    const int32_t call = ReadOPCItems(connection, group, 1, &item, &read, fileTime, &itemQuality, &result);
    if (quality)
        *quality = call == 0 ? itemQuality : OPC_QUALITY_BAD;
    if (call != 0 || result != 0)
        return -1;
    if (value)
        *value = read;
    return 0;
}

OPC_EXPORT int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const OpcVariant* value,
                                int32_t /*flags*/) {
    clearError();
    const auto c = findConnection(connection);
    if (!c)
        return fail("unknown connection handle " + std::to_string(connection));
    if (!value)
        return fail("no value to write");
    std::lock_guard lock(c->mutex);
    const Item* found = findItem(*c, group, item);
    if (!found)
        return -1;
    opcua::Value toWrite;
    if (!fromVariant(*value, toWrite))
        return -1;
    if (!ensureConnected(*c))
        return -1;
    std::vector<uint32_t> results;
    if (const opcua::CallResult r = c->client.write({{found->node, toWrite}}, results); !r)
        return fail(r.error);
    // A reply without a status must not pass for success, so it is treated as a type mismatch.
    uint32_t status = results.empty() ? kBadTypeMismatch : results.front();
    // Controllers often keep their handshake as a flag or a number: the text goes in that type.
    if (status == kBadTypeMismatch && std::holds_alternative<std::string>(toWrite)) {
        // Say "1" was refused as a string by a Boolean tag: reading the tag gives a bool as the
        // model, textAs turns "1" into true, and that is written. When the read fails or the text
        // does not suit the model, the first refusal stays in `status` and is what gets reported.
        std::vector<opcua::DataValue> current;
        opcua::Value converted;
        if (c->client.read({found->node}, current) && !current.empty() &&
            textAs(std::get<std::string>(toWrite), current.front().value, converted)) {
            results.clear();
            if (const opcua::CallResult r = c->client.write({{found->node, converted}}, results); !r)
                return fail(r.error);
            status = results.empty() ? kBadTypeMismatch : results.front();
        }
    }
    if (opcua::isBad(status))
        return fail("writing '" + found->name + "': " + opcua::statusText(status));
    return 0;
}

OPC_EXPORT void RemoveOPCItem(int32_t connection, int32_t group, int32_t item) {
    clearError();
    if (const auto c = findConnection(connection)) {
        std::lock_guard lock(c->mutex);
        // There is no return value, so for an unknown handle the reason findItem sets is the only
        // sign that nothing was removed.
        if (findItem(*c, group, item))
            c->items.erase(item);
    }
}

OPC_EXPORT void RemoveOPCGroup(int32_t connection, int32_t group) {
    clearError();
    if (const auto c = findConnection(connection)) {
        std::lock_guard lock(c->mutex);
        // Items left in the group go with it.
        std::erase_if(c->items, [group](const auto& entry) { return entry.second.group == group; });
        c->groups.erase(group);
    }
}

OPC_EXPORT void DisconnectOPC(int32_t connection) {
    clearError();
    // Declared outside the block and ahead of the second lock: this may be the last owner, and the
    // mutex inside the connection must be unlocked before the connection is destroyed.
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(g_connectionsMutex);
        const auto found = g_connections.find(connection);
        if (found == g_connections.end())
            return;
        c = std::move(found->second);
        g_connections.erase(found);
    }
    // Waits for a call still running on this connection, so the client is not closed in the middle
    // of an exchange.
    std::lock_guard lock(c->mutex);
    c->client.disconnect();
}

OPC_EXPORT int32_t NumberOfOPCItems(int32_t connection) {
    clearError();
    const auto c = findConnection(connection);
    if (!c)
        return fail("unknown connection handle " + std::to_string(connection));
    std::lock_guard lock(c->mutex);
    return static_cast<int32_t>(c->items.size());
}

OPC_EXPORT int32_t GetOPCItemName(int32_t connection, int32_t index, char* name, int32_t size) {
    clearError();
    const auto c = findConnection(connection);
    if (!c)
        return fail("unknown connection handle " + std::to_string(connection));
    if (!name || size <= 0)
        return fail("no room for the name");
    std::lock_guard lock(c->mutex);
    if (index < 0 || index >= static_cast<int32_t>(c->items.size()))
        return fail("no item " + std::to_string(index));
    // The index is a position among the items now held, so removals shift it: with handles 1, 2
    // and 3, removing 2 puts handle 3 at index 1. A name longer than size - 1 bytes is cut and
    // still returns 0.
    const std::string& itemName = std::next(c->items.begin(), index)->second.name;
    std::snprintf(name, static_cast<size_t>(size), "%s", itemName.c_str());
    return 0;
}

OPC_EXPORT double ConvertFileTimeToVBDate(int64_t fileTime) {
    // For 1970-01-01 the file time is 116444736000000000, which is 134774 days since 1601; less
    // 109205 that gives day 25569.
    return static_cast<double>(fileTime) / kFileTimeUnitsPerDay - kFileTimeEpochDays;
}

OPC_EXPORT const char* OPCLastError(void) {
    // Points into this thread's own buffer, which the thread's next call that clears or sets the
    // reason overwrites; copy the text to keep it.
    return t_lastError;
}
