/*
 * Converts node ids, variants and data values to and from the OPC UA binary encoding, low byte
 * first whatever the host's byte order. The encoder appends to one growing buffer, in which a
 * 32-bit field can be overwritten later. The decoder moves a position forward over a fixed range
 * of bytes and checks what is left before it takes any, so a truncated message ends in a
 * DecodeError instead of a read past the end. Fields have no markers between them: one the caller
 * does not want must still be read in its place, or what follows is misread.
 */
#include "opc/ua/binary_codec.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace opcua {

namespace {

// from_chars takes neither a sign nor leading spaces, and the end check refuses trailing
// characters, so "+5", " 5" and "5x" all fail. A number above `max` fails after `out` was written:
// "70000" against 0xFFFF leaves 70000 there, so use it only when the result is true.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out <= max;
}

} // namespace

std::string NodeId::toString() const {
    std::string out;
    if (namespaceIndex != 0)
        out = "ns=" + std::to_string(namespaceIndex) + ";";
    // Numeric and non-empty string ids come out in the form parse() reads back, such as
    // "ns=2;s=Linha01.DTR". Guid and opaque ids hold raw bytes, so only their size is shown, and
    // that text cannot be parsed.
    switch (kind) {
    case Kind::Numeric:
        return out + "i=" + std::to_string(numeric);
    case Kind::String:
        return out + "s=" + identifier;
    case Kind::Guid:
        return out + "g=<" + std::to_string(identifier.size()) + " bytes>";
    case Kind::Opaque:
        return out + "b=<" + std::to_string(identifier.size()) + " bytes>";
    }
    return out;
}

std::optional<NodeId> NodeId::parse(const std::string& text) {
    std::string rest = text;
    uint64_t ns = 0;
    if (rest.rfind("ns=", 0) == 0) {
        // Only the first semicolon separates, so "ns=2;s=a;b" keeps "a;b" as its identifier.
        // Without an "ns=" prefix the namespace is 0.
        const size_t semi = rest.find(';');
        if (semi == std::string::npos || !parseUnsigned(rest.substr(3, semi - 3), 0xFFFF, ns))
            return std::nullopt;
        rest = rest.substr(semi + 1);
    }
    if (rest.rfind("i=", 0) == 0) {
        uint64_t id = 0;
        if (!parseUnsigned(rest.substr(2), 0xFFFFFFFFu, id))
            return std::nullopt;
        return numericId(static_cast<uint16_t>(ns), static_cast<uint32_t>(id));
    }
    // An empty identifier is refused, and so is any form other than i= and s=, including the g=
    // and b= that toString() writes.
    if (rest.rfind("s=", 0) == 0 && rest.size() > 2)
        return stringId(static_cast<uint16_t>(ns), rest.substr(2));
    return std::nullopt;
}

std::string statusText(uint32_t status) {
    struct Named {
        uint32_t code;
        const char* name;
    };
    static constexpr Named names[] = {
        {0x00000000u, "Good"},
        {0x80070000u, "BadDecodingError"},
        {0x800A0000u, "BadTimeout"},
        {0x801F0000u, "BadUserAccessDenied"},
        {0x80200000u, "BadIdentityTokenInvalid"},
        {0x80210000u, "BadIdentityTokenRejected"},
        {0x80220000u, "BadSecureChannelIdInvalid"},
        {0x80250000u, "BadSessionIdInvalid"},
        {0x80340000u, "BadNodeIdUnknown"},
        {0x803B0000u, "BadNotWritable"},
        {0x80740000u, "BadTypeMismatch"},
        {0x80800000u, "BadTcpMessageTooLarge"},
    };
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", status);
    // The upper 16 bits name the status and the lower ones carry extra flags, so those are masked
    // out for the lookup but kept in the number shown: 0x80340400 gives "BadNodeIdUnknown
    // (0x80340400)". A code not in the table comes back as the number alone.
    for (const Named& n : names)
        if (n.code == (status & 0xFFFF0000u))
            return std::string(n.name) + " (" + hex + ")";
    return hex;
}

// ---- Encoder ----

void Encoder::writeUInt16(uint16_t v) {
    writeByte(static_cast<uint8_t>(v));
    writeByte(static_cast<uint8_t>(v >> 8));
}

void Encoder::writeUInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        writeByte(static_cast<uint8_t>(v >> (8 * i)));
}

void Encoder::writeUInt64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        writeByte(static_cast<uint8_t>(v >> (8 * i)));
}

void Encoder::writeDouble(double v) {
    uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    // Copies the bit pattern; reading the double through an integer pointer would be undefined
    // behaviour.
    std::memcpy(&bits, &v, sizeof bits);
    writeUInt64(bits);
}

void Encoder::writeByteString(const std::string& v) {
    // Checked before the cast, so the length always fits the signed 32-bit prefix. An empty text
    // is written with length 0, not with the -1 that stands for null.
    if (v.size() > static_cast<size_t>(kMaxStringLength))
        throw DecodeError("string too long to encode");
    writeInt32(static_cast<int32_t>(v.size()));
    bytes_ += v;
}

void Encoder::writeNodeId(const NodeId& id) {
    switch (id.kind) {
    case NodeId::Kind::Numeric:
        // Picks the shortest form that holds both numbers: ns=0;i=85 becomes 00 55, ns=3;i=1001
        // becomes 01 03 E9 03, and larger numbers take the seven-byte form. The ranges must be
        // tested in this order, as the casts would drop the upper bits of anything bigger.
        if (id.namespaceIndex == 0 && id.numeric <= 0xFF) {
            writeByte(0x00);
            writeByte(static_cast<uint8_t>(id.numeric));
        } else if (id.namespaceIndex <= 0xFF && id.numeric <= 0xFFFF) {
            writeByte(0x01);
            writeByte(static_cast<uint8_t>(id.namespaceIndex));
            writeUInt16(static_cast<uint16_t>(id.numeric));
        } else {
            writeByte(0x02);
            writeUInt16(id.namespaceIndex);
            writeUInt32(id.numeric);
        }
        return;
    case NodeId::Kind::String:
        writeByte(0x03);
        writeUInt16(id.namespaceIndex);
        writeString(id.identifier);
        return;
    case NodeId::Kind::Guid:
        // A Guid has no length prefix on the wire, so a wrong size would shift all that follows.
        if (id.identifier.size() != 16)
            throw DecodeError("a Guid NodeId needs 16 bytes");
        writeByte(0x04);
        writeUInt16(id.namespaceIndex);
        bytes_ += id.identifier;
        return;
    case NodeId::Kind::Opaque:
        writeByte(0x05);
        writeUInt16(id.namespaceIndex);
        writeByteString(id.identifier);
        return;
    }
}

void Encoder::writeVariant(const Value& v) {
    // Each overload writes the type byte and then the value, the order in which readVariant takes
    // them.
    struct Visitor {
        Encoder& e;
        void operator()(std::monostate) { e.writeByte(0); }
        void operator()(bool b) {
            e.writeByte(static_cast<uint8_t>(BuiltinType::Boolean));
            e.writeBoolean(b);
        }
        void operator()(int32_t i) {
            e.writeByte(static_cast<uint8_t>(BuiltinType::Int32));
            e.writeInt32(i);
        }
        void operator()(uint32_t u) {
            e.writeByte(static_cast<uint8_t>(BuiltinType::UInt32));
            e.writeUInt32(u);
        }
        void operator()(int64_t i) {
            e.writeByte(static_cast<uint8_t>(BuiltinType::Int64));
            e.writeInt64(i);
        }
        void operator()(double d) {
            e.writeByte(static_cast<uint8_t>(BuiltinType::Double));
            e.writeDouble(d);
        }
        void operator()(const std::string& s) {
            e.writeByte(static_cast<uint8_t>(BuiltinType::String));
            e.writeString(s);
        }
    };
    std::visit(Visitor{*this}, v);
}

void Encoder::writeDataValue(const DataValue& v) {
    // The mask goes first and tells the reader which fields follow; status and times of zero are
    // left out. A good value with only a source time gets mask 0x05 and no status bytes.
    uint8_t mask = 0;
    if (v.hasValue)
        mask |= 0x01;
    if (v.status != 0)
        mask |= 0x02;
    if (v.sourceTimestamp != 0)
        mask |= 0x04;
    if (v.serverTimestamp != 0)
        mask |= 0x08;
    writeByte(mask);
    if (mask & 0x01)
        writeVariant(v.value);
    if (mask & 0x02)
        writeUInt32(v.status);
    if (mask & 0x04)
        writeDateTime(v.sourceTimestamp);
    if (mask & 0x08)
        writeDateTime(v.serverTimestamp);
}

void Encoder::writeEmptyExtensionObject() {
    // The type is a default NodeId, and encoding 0x00 says that no body follows, so no length is
    // written.
    writeNodeId(NodeId{});
    writeByte(0x00);
}

void Encoder::patchUInt32(size_t offset, uint32_t v) {
    // Overwrites four bytes already in the buffer and never extends it, so the caller must have
    // written a placeholder there, for instance for a size known only at the end.
    if (offset + 4 > bytes_.size())
        throw DecodeError("patch outside the buffer");
    for (int i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<char>(static_cast<uint8_t>(v >> (8 * i)));
}

// ---- Decoder ----

void Decoder::need(size_t n) const {
    // Compares with what is left instead of adding n to the position, so a huge n cannot wrap
    // around and pass. This relies on pos_ never exceeding size_, which holds because the position
    // advances only after this check.
    if (n > size_ - pos_)
        throw DecodeError("message truncated: need " + std::to_string(n) + " bytes at offset " +
                          std::to_string(pos_) + ", " + std::to_string(size_ - pos_) + " left");
}

uint8_t Decoder::readByte() {
    need(1);
    return data_[pos_++];
}

uint16_t Decoder::readUInt16() {
    need(2);
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t Decoder::readUInt32() {
    need(4);
    uint32_t v = 0;
    // Each byte is widened before the shift; left as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

uint64_t Decoder::readUInt64() {
    need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
}

float Decoder::readFloat() {
    const uint32_t bits = readUInt32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double Decoder::readDouble() {
    const uint64_t bits = readUInt64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::optional<std::string> Decoder::readNullableString() {
    const int32_t length = readInt32();
    // Length -1 is null and distinct from 0, an empty string; other negative lengths are errors.
    // The upper limit is tested here, and readRaw then checks the length against the bytes
    // present.
    if (length == -1)
        return std::nullopt;
    if (length < 0)
        throw DecodeError("negative string length " + std::to_string(length));
    if (length > kMaxStringLength)
        throw DecodeError("string length " + std::to_string(length) + " over the limit");
    return readRaw(static_cast<size_t>(length));
}

std::string Decoder::readByteString() {
    // Null and empty both come back as an empty string; a caller that must tell them apart uses
    // readNullableString.
    return readNullableString().value_or(std::string());
}

std::string Decoder::readRaw(size_t n) {
    // Comes before the string is built, so a false length cannot cause an allocation larger than
    // the message itself.
    need(n);
    std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
}

void Decoder::skip(size_t n) {
    need(n);
    pos_ += n;
}

int32_t Decoder::readArrayLength() {
    const int32_t length = readInt32();
    // A null array counts as one without elements.
    if (length == -1)
        return 0;
    if (length < 0)
        throw DecodeError("negative array length " + std::to_string(length));
    // Every element takes at least one byte: a count beyond what is left cannot be right.
    if (length > kMaxArrayLength || static_cast<size_t>(length) > remaining())
        throw DecodeError("array length " + std::to_string(length) + " beyond the message");
    return length;
}

NodeId Decoder::readNodeId() {
    const uint8_t encoding = readByte();
    // The two top bits announce fields that only an expanded id carries. Ignoring them would leave
    // those fields unread and shift the rest of the message.
    if (encoding & 0xC0)
        throw DecodeError("NodeId with ExpandedNodeId flags");
    return readNodeIdBody(encoding);
}

NodeId Decoder::readExpandedNodeId() {
    const uint8_t encoding = readByte();
    // The low six bits select the form, so 0x81 is read as form 0x01 followed by a namespace URI.
    // The URI and the server index are consumed to keep the position right, then dropped.
    NodeId id = readNodeIdBody(encoding & 0x3F);
    if (encoding & 0x80)
        (void)readString(); // namespace URI
    if (encoding & 0x40)
        (void)readUInt32(); // server index
    return id;
}

NodeId Decoder::readNodeIdBody(uint8_t encoding) {
    NodeId id;
    switch (encoding) {
    case 0x00:
        id.numeric = readByte();
        break;
    case 0x01:
        id.namespaceIndex = readByte();
        id.numeric = readUInt16();
        break;
    case 0x02:
        id.namespaceIndex = readUInt16();
        id.numeric = readUInt32();
        break;
    case 0x03:
        id.namespaceIndex = readUInt16();
        id.kind = NodeId::Kind::String;
        id.identifier = readString();
        break;
    case 0x04:
        id.namespaceIndex = readUInt16();
        id.kind = NodeId::Kind::Guid;
        id.identifier = readRaw(16);
        break;
    case 0x05:
        id.namespaceIndex = readUInt16();
        id.kind = NodeId::Kind::Opaque;
        id.identifier = readByteString();
        break;
    default:
        throw DecodeError("unknown NodeId encoding " + std::to_string(encoding));
    }
    return id;
}

void Decoder::readQualifiedName() {
    (void)readUInt16();
    (void)readString();
}

void Decoder::readLocalizedText() {
    // Bit 0x01 announces the locale and bit 0x02 the text; both are read past and dropped.
    const uint8_t mask = readByte();
    if (mask & 0x01)
        (void)readString();
    if (mask & 0x02)
        (void)readString();
}

Value Decoder::readVariant() {
    const uint8_t mask = readByte();
    if (mask & 0x80)
        throw DecodeError("array values are not supported");
    if (mask & 0x40)
        throw DecodeError("Variant with array dimensions but no array");
    // Narrower numbers widen to the few kinds a Value has. Signed ones are first cast to their own
    // width to keep the sign: the SByte 0xFF becomes -1, where a direct cast would give 255.
    switch (static_cast<BuiltinType>(mask & 0x3F)) {
    case BuiltinType::Null:
        return std::monostate{};
    case BuiltinType::Boolean:
        return readBoolean();
    case BuiltinType::SByte:
        return static_cast<int32_t>(static_cast<int8_t>(readByte()));
    case BuiltinType::Byte:
        return static_cast<uint32_t>(readByte());
    case BuiltinType::Int16:
        return static_cast<int32_t>(static_cast<int16_t>(readUInt16()));
    case BuiltinType::UInt16:
        return static_cast<uint32_t>(readUInt16());
    case BuiltinType::Int32:
        return readInt32();
    case BuiltinType::UInt32:
        return readUInt32();
    case BuiltinType::Int64:
        return readInt64();
    case BuiltinType::UInt64: {
        const uint64_t u = readUInt64();
        // A Value has no unsigned 64-bit kind, so 2^63 and above throws instead of turning
        // negative.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw DecodeError("UInt64 value out of range");
        return static_cast<int64_t>(u);
    }
    case BuiltinType::Float:
        return static_cast<double>(readFloat());
    case BuiltinType::Double:
        return readDouble();
    case BuiltinType::String:
        return readString();
    case BuiltinType::DateTime:
        return readDateTime();
    case BuiltinType::ByteString:
        return readByteString();
    }
    // The size of an unlisted type is not known here, so the fields behind it could not be found
    // and decoding has to stop.
    throw DecodeError("unsupported Variant type " + std::to_string(mask & 0x3F));
}

DataValue Decoder::readDataValue() {
    const uint8_t mask = readByte();
    DataValue v;
    if (mask & 0x01) {
        v.value = readVariant();
        v.hasValue = true;
    }
    if (mask & 0x02)
        v.status = readUInt32();
    if (mask & 0x04)
        v.sourceTimestamp = readDateTime();
    // The fields do not follow the order of the mask bits: the source picoseconds come right after
    // the source time and before the server time. With mask 0x1D the order is value, source time,
    // source picoseconds, server time.
    if (mask & 0x10)
        (void)readUInt16(); // source picoseconds
    if (mask & 0x08)
        v.serverTimestamp = readDateTime();
    if (mask & 0x20)
        (void)readUInt16(); // server picoseconds
    return v;
}

NodeId Decoder::readExtensionObject(std::string* body) {
    NodeId type = readNodeId();
    const uint8_t encoding = readByte();
    if (encoding == 0x00) {
        if (body)
            body->clear();
        return type;
    }
    // Both encodings put a length before the body, so it can be taken out whole without knowing
    // its type. The caller judges by the returned type id; with a null `body` the content is
    // passed over.
    if (encoding != 0x01 && encoding != 0x02)
        throw DecodeError("unknown ExtensionObject encoding " + std::to_string(encoding));
    std::string content = readByteString();
    if (body)
        *body = std::move(content);
    return type;
}

void Decoder::skipDiagnosticInfo(int depth) {
    // Each level can hold one more inside it, so the depth is limited to keep a long chain from
    // using up the stack.
    if (depth > kMaxDiagnosticDepth)
        throw DecodeError("DiagnosticInfo nested too deep");
    const uint8_t mask = readByte();
    if (mask & 0x01)
        skip(4); // symbolic id
    if (mask & 0x02)
        skip(4); // namespace URI
    if (mask & 0x08)
        skip(4); // locale
    if (mask & 0x04)
        skip(4); // localized text
    if (mask & 0x10)
        (void)readString(); // additional info
    if (mask & 0x20)
        skip(4); // inner status code
    if (mask & 0x40)
        skipDiagnosticInfo(depth + 1);
}

} // namespace opcua
