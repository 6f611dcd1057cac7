// Binary encoding of the OPC UA built-in types the station's client needs. Every read is checked
// against the bytes left and against fixed limits: a short, oversized or malformed buffer throws
// DecodeError, it never reads past the end nor allocates more than the buffer could hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace opcua {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits applied while decoding, whatever the peer announces.
inline constexpr int32_t kMaxStringLength = 16 * 1024 * 1024;
inline constexpr int32_t kMaxArrayLength = 1024 * 1024;
inline constexpr int kMaxDiagnosticDepth = 8;

// Built-in type ids carried in a Variant's encoding byte.
enum class BuiltinType : uint8_t {
    Null = 0,
    Boolean = 1,
    SByte = 2,
    Byte = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Int64 = 8,
    UInt64 = 9,
    Float = 10,
    Double = 11,
    String = 12,
    DateTime = 13,
    ByteString = 15,
};

struct NodeId {
    enum class Kind : uint8_t { Numeric, String, Guid, Opaque };
    uint16_t namespaceIndex = 0;
    Kind kind = Kind::Numeric;
    uint32_t numeric = 0;
    std::string identifier; // string id, or the raw bytes of a Guid / opaque id

    static NodeId numericId(uint16_t ns, uint32_t id) { return NodeId{ns, Kind::Numeric, id, {}}; }
    static NodeId stringId(uint16_t ns, std::string id) { return NodeId{ns, Kind::String, 0, std::move(id)}; }
    bool isNull() const { return namespaceIndex == 0 && kind == Kind::Numeric && numeric == 0; }
    // "ns=2;s=Linha01.DTR", "i=85".
    std::string toString() const;
    // Accepts "[ns=<n>;]i=<n>" and "[ns=<n>;]s=<text>"; nullopt for anything else.
    static std::optional<NodeId> parse(const std::string& text);
    bool operator==(const NodeId&) const = default;
};

// The scalar values the client reads and writes. Narrower integer types are widened on decode.
using Value = std::variant<std::monostate, bool, int32_t, uint32_t, int64_t, double, std::string>;

struct DataValue {
    Value value;
    bool hasValue = false;
    uint32_t status = 0; // Good unless the status bit is set
    int64_t sourceTimestamp = 0;
    int64_t serverTimestamp = 0;
};

inline bool isBad(uint32_t status) {
    return (status & 0x80000000u) != 0;
}
// "BadNodeIdUnknown (0x80340000)" for the codes the client meets often, else just the hex.
std::string statusText(uint32_t status);

class Encoder {
public:
    void writeByte(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
    void writeUInt16(uint16_t v);
    void writeInt32(int32_t v) { writeUInt32(static_cast<uint32_t>(v)); }
    void writeUInt32(uint32_t v);
    void writeInt64(int64_t v) { writeUInt64(static_cast<uint64_t>(v)); }
    void writeUInt64(uint64_t v);
    void writeDouble(double v);
    void writeString(const std::string& v) { writeByteString(v); }
    void writeNullString() { writeInt32(-1); }
    void writeByteString(const std::string& v);
    void writeDateTime(int64_t ticks) { writeInt64(ticks); }
    void writeNodeId(const NodeId& id);
    void writeVariant(const Value& v);
    void writeDataValue(const DataValue& v);
    void writeRaw(const std::string& raw) { bytes_ += raw; }
    // An ExtensionObject with no body.
    void writeEmptyExtensionObject();
    void patchUInt32(size_t offset, uint32_t v);

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

class Decoder {
public:
    Decoder(const char* data, size_t size) : data_(reinterpret_cast<const uint8_t*>(data)), size_(size) {}
    explicit Decoder(const std::string& s) : Decoder(s.data(), s.size()) {}

    uint8_t readByte();
    bool readBoolean() { return readByte() != 0; }
    uint16_t readUInt16();
    int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }
    uint32_t readUInt32();
    int64_t readInt64() { return static_cast<int64_t>(readUInt64()); }
    uint64_t readUInt64();
    float readFloat();
    double readDouble();
    // A null string decodes as empty; readNullableString tells them apart.
    std::string readString() { return readByteString(); }
    std::optional<std::string> readNullableString();
    std::string readByteString();
    int64_t readDateTime() { return readInt64(); }
    NodeId readNodeId();
    // ExpandedNodeId: the NodeId, dropping the namespace URI and server index when present.
    NodeId readExpandedNodeId();
    void readQualifiedName();
    void readLocalizedText();
    Value readVariant();
    DataValue readDataValue();
    // Returns the type id; the body, if any, is returned in `body`.
    NodeId readExtensionObject(std::string* body = nullptr);
    void skipDiagnosticInfo(int depth = 0);
    // Array length: -1 (null) reads as 0; a negative or impossible count is an error.
    int32_t readArrayLength();
    std::string readRaw(size_t n);
    void skip(size_t n);

    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }

private:
    void need(size_t n) const;
    NodeId readNodeIdBody(uint8_t encoding);
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace opcua
