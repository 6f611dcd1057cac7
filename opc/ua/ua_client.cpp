/*
 * Talks to an OPC UA server over TCP with the binary protocol, without message security and with
 * an anonymous session. A service call encodes its body, and call() adds the type id, has
 * sendMessage cut it into chunks, has receiveMessage join the answer, and leaves just the
 * service's own fields for the caller to decode. connect() must run first: it goes through
 * Hello/Acknowledge, channel, session and activation in that order, each step storing ids that the
 * next one sends. One mutex guards the socket, ids and counters for a whole exchange, so requests
 * never overlap. A transport or decoding failure closes the socket, and later reads and writes
 * answer "not connected" until connect() succeeds again.
 */
#include "opc/ua/ua_client.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace opcua {

namespace {

// Binary encoding ids of the services used.
constexpr uint32_t kServiceFault = 397;
constexpr uint32_t kAnonymousIdentityToken = 321;
constexpr uint32_t kOpenSecureChannelRequest = 446;
constexpr uint32_t kOpenSecureChannelResponse = 449;
constexpr uint32_t kCloseSecureChannelRequest = 452;
constexpr uint32_t kCreateSessionRequest = 461;
constexpr uint32_t kCreateSessionResponse = 464;
constexpr uint32_t kActivateSessionRequest = 467;
constexpr uint32_t kActivateSessionResponse = 470;
constexpr uint32_t kCloseSessionRequest = 473;
constexpr uint32_t kCloseSessionResponse = 476;
constexpr uint32_t kReadRequest = 631;
constexpr uint32_t kReadResponse = 634;
constexpr uint32_t kWriteRequest = 673;
constexpr uint32_t kWriteResponse = 676;

// Both read and write address this attribute alone, so a node stands for its current value.
constexpr uint32_t kValueAttribute = 13;
constexpr uint32_t kMessageSecurityModeNone = 1;
constexpr uint32_t kUserTokenAnonymous = 0;
// Serves as the floor for our own buffers and for what the server may acknowledge, and as the send
// chunk size until the Acknowledge arrives.
constexpr uint32_t kMinBufferSize = 8192;
constexpr const char* kSecurityPolicyNone = "http://opcfoundation.org/UA/SecurityPolicy#None";

// Status codes after which the session or channel cannot be used any more.
bool invalidatesConnection(uint32_t status) {
    // The upper half of a status holds the severity and code, the lower half only flag and info
    // bits. Masking them lets 0x80260400 still match 0x80260000.
    switch (status & 0xFFFF0000u) {
    case 0x80220000u: // BadSecureChannelIdInvalid
    case 0x80230000u: // BadSecureChannelTokenUnknown
    case 0x80250000u: // BadSessionIdInvalid
    case 0x80260000u: // BadSessionClosed
    case 0x80270000u: // BadSessionNotActivated
        return true;
    default:
        return false;
    }
}

// The system clock counts from 1970, so the count is scaled from milliseconds to ticks and then
// shifted. One second after the 1970 epoch gives 10000000 ticks plus the offset.
int64_t nowAsDateTime() {
    using namespace std::chrono;
    const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return ms * 10000 + 116444736000000000LL; // 100 ns ticks since 1601-01-01
}

bool parseEndpoint(const std::string& url, std::string& host, std::string& port) {
    const std::string scheme = "opc.tcp://";
    if (url.rfind(scheme, 0) != 0)
        return false;
    std::string rest = url.substr(scheme.size());
    // Without a slash, find returns npos and substr keeps the whole text.
    rest = rest.substr(0, rest.find('/'));
    // An IPv6 address contains colons itself, so it comes in brackets and the port is looked for
    // only after the closing one: "[::1]:4841" gives "::1" and "4841".
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        port = rest.rfind(":", 0) == 0 ? rest.substr(1) : "4840";
    } else {
        const size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        port = colon == std::string::npos ? "4840" : rest.substr(colon + 1);
    }
    return !host.empty() && !port.empty();
}

// Response header: fails the call on a bad service result.
uint32_t readResponseHeader(Decoder& d) {
    (void)d.readDateTime();
    (void)d.readUInt32(); // request handle
    // The result is kept while the rest of the header is read through, because the header has
    // variable length and the caller needs the decoder to stop exactly where the service's fields
    // begin.
    const uint32_t serviceResult = d.readUInt32();
    d.skipDiagnosticInfo();
    const int32_t strings = d.readArrayLength();
    for (int32_t i = 0; i < strings; ++i)
        (void)d.readString();
    (void)d.readExtensionObject();
    // The status is only handed back; call() decides whether it is bad and whether the connection
    // survives it.
    return serviceResult;
}

// Nothing is kept. The fields have no common length prefix, so each must be decoded in order to
// reach the endpoint fields behind them.
void readApplicationDescription(Decoder& d) {
    (void)d.readString(); // application URI
    (void)d.readString(); // product URI
    d.readLocalizedText();
    (void)d.readUInt32(); // application type
    (void)d.readString(); // gateway server URI
    (void)d.readString(); // discovery profile URI
    const int32_t urls = d.readArrayLength();
    for (int32_t i = 0; i < urls; ++i)
        (void)d.readString();
}

// Must be called directly after the failing system call, before anything else can overwrite errno.
std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

UaClient::UaClient(ClientSettings settings) : settings_(std::move(settings)) {
    // Hello offers this size and connectLocked rejects an Acknowledge below the minimum or above
    // the offer, so a smaller setting could never be met by any server.
    settings_.receiveBufferSize = std::max(settings_.receiveBufferSize, kMinBufferSize);
}

// May block for up to the configured timeout, since an open session is closed with a request that
// waits for its answer.
UaClient::~UaClient() {
    disconnect();
}

// Operations take one deadline at the start and pass it down, so a token renewal, all chunks and
// the answer share a single time budget. A zero or negative timeout counts as 1 ms.
UaClient::Clock::time_point UaClient::deadline() const {
    return Clock::now() + std::chrono::milliseconds(std::max(1, settings_.timeoutMs));
}

// Tells the state left by the last exchange; a connection dropped by the peer is noticed only at
// the next call. It waits for the mutex while another thread is in an exchange.
bool UaClient::isConnected() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0 && sessionActive_;
}

// The lifetime granted by the server, which may differ from the one requested. It keeps its last
// value after a disconnect.
uint32_t UaClient::tokenLifetimeMs() const {
    std::lock_guard lock(mutex_);
    return tokenLifetimeMs_;
}

// Changes with each renewal if the server issues a new id, and is 0 once the socket is closed.
uint32_t UaClient::securityTokenId() const {
    std::lock_guard lock(mutex_);
    return tokenId_;
}

// The prefix alone decides: "Linha01.DTR" becomes a string id in the default namespace, while
// "ns=2;s=Linha01.DTR" is parsed. A tag that starts like a NodeId but does not parse is an error,
// not a plain name. On failure the output node is left as it was.
CallResult UaClient::nodeForTag(const std::string& tag, NodeId& node) const {
    if (tag.empty())
        return CallResult::failure("empty tag name");
    const bool looksLikeNodeId =
        tag.rfind("ns=", 0) == 0 || tag.rfind("i=", 0) == 0 || tag.rfind("s=", 0) == 0;
    if (!looksLikeNodeId) {
        node = NodeId::stringId(settings_.defaultNamespace, tag);
        return {};
    }
    const std::optional<NodeId> parsed = NodeId::parse(tag);
    if (!parsed)
        return CallResult::failure("invalid NodeId '" + tag + "'");
    node = *parsed;
    return {};
}

// Can be called repeatedly. The ids must go with the socket: the next connection has to open its
// channel with id 0 and a null authentication token, not with those of the old one.
void UaClient::closeSocket() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    sessionActive_ = false;
    channelId_ = 0;
    tokenId_ = 0;
    authenticationToken_ = NodeId{};
}

// Passes the result through so that callers can close and return in one statement. Nested callers
// may both use it for the same failure, as the second close does nothing.
CallResult UaClient::failConnection(CallResult r) {
    closeSocket();
    return r;
}

// ---- socket ----

CallResult UaClient::waitReady(short events, Clock::time_point until, const char* timeoutText) {
    for (;;) {
        // Recomputed on each round, so a poll interrupted by signals continues with the time left
        // and does not start the full wait again.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // Checked before poll, because a negative timeout would make poll wait forever. Less than
        // a whole millisecond left counts as expired.
        if (left <= 0)
            return CallResult::failure(timeoutText);
        pollfd p{fd_, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // An error or hang-up on the socket also ends the poll with a positive count; the send or
        // recv that follows then reports the actual cause.
        if (ready > 0)
            return {};
        if (ready < 0 && errno != EINTR)
            return CallResult::failure(errnoText("poll"));
    }
}

CallResult UaClient::sendAll(const std::string& bytes, Clock::time_point until) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (CallResult ready = waitReady(POLLOUT, until, "timeout sending to the server"); !ready)
            return ready;
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the process. The kernel may accept only part of the bytes, hence
        // the loop.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            // The socket is non-blocking, so it can still refuse data after poll reported it
            // ready. Going back to waitReady also checks the deadline again.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return CallResult::failure(errnoText("send"));
        }
        sent += static_cast<size_t>(n);
    }
    return {};
}

CallResult UaClient::recvExact(char* out, size_t n, Clock::time_point until) {
    size_t got = 0;
    // TCP has no message boundaries, so one recv may return only part of what is wanted. With n
    // equal to 0 nothing is read and the call succeeds.
    while (got < n) {
        if (CallResult ready = waitReady(POLLIN, until, "timeout waiting for the server"); !ready)
            return ready;
        const ssize_t r = ::recv(fd_, out + got, n - got, 0);
        if (r == 0)
            return CallResult::failure("connection closed by the server");
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return CallResult::failure(errnoText("recv"));
        }
        got += static_cast<size_t>(r);
    }
    return {};
}

// ---- transport ----

CallResult UaClient::readChunk(Clock::time_point until, std::string& chunk) {
    // Three letters of message type, one of chunk type and a 4-byte size that includes these 8
    // bytes.
    char header[8];
    if (CallResult r = recvExact(header, sizeof header, until); !r)
        return r;
    Decoder d(header, sizeof header);
    const std::string type = d.readRaw(3);
    const char chunkType = static_cast<char>(d.readByte());
    const uint32_t size = d.readUInt32();
    if (type != "ACK" && type != "ERR" && type != "MSG" && type != "OPN" && type != "CLO")
        return CallResult::failure("unknown message type from the server");
    if (chunkType != 'F' && chunkType != 'C' && chunkType != 'A')
        return CallResult::failure("unknown chunk type from the server");
    // Keeps the subtraction below from wrapping around to a huge length. A size of exactly 8 is
    // accepted and means an empty body.
    if (size < sizeof header)
        return CallResult::failure("message size " + std::to_string(size) + " shorter than its header");
    // Must come before the resize, so that the announced size cannot cause an allocation beyond
    // the agreed limit.
    if (size > receiveChunkSize_)
        return CallResult::failure("message of " + std::to_string(size) +
                                   " bytes exceeds the receive limit of " +
                                   std::to_string(receiveChunkSize_));
    // The header stays in the chunk, so callers decode it again from the first byte.
    chunk.assign(header, sizeof header);
    chunk.resize(size);
    return recvExact(chunk.data() + sizeof header, size - sizeof header, until);
}

// Sends one message as one or more chunks that share the request id. A failure midway leaves a
// partial message on the wire, so the connection cannot be used afterwards; call() closes it on
// any failure from here.
CallResult UaClient::sendMessage(const char* type, const std::string& body, uint32_t requestId,
                                 Clock::time_point until) {
    // Only OPN names the security policy in its header; the other types carry the id of the token
    // that OPN obtained.
    const bool asymmetric = std::strcmp(type, "OPN") == 0;
    // Zero means the server announced no limit, here and for the chunk count below.
    if (peerMaxMessageSize_ != 0 && body.size() > peerMaxMessageSize_)
        return CallResult::failure("request of " + std::to_string(body.size()) +
                                   " bytes exceeds the server's message limit");
    std::string securityHeader;
    {
        Encoder e;
        if (asymmetric) {
            e.writeString(kSecurityPolicyNone);
            e.writeInt32(-1); // sender certificate
            e.writeInt32(-1); // receiver certificate thumbprint
        } else {
            e.writeUInt32(tokenId_);
        }
        securityHeader = e.take();
    }
    // The 12 bytes are type, chunk letter, size and channel id; the 8 are sequence number and
    // request id. With the 4-byte token header that makes 24, so an 8192-byte chunk carries 8168
    // bytes of body.
    const size_t overhead = 12 + securityHeader.size() + 8;
    if (sendChunkSize_ <= overhead)
        return CallResult::failure("negotiated chunk size too small");
    const size_t perChunk = sendChunkSize_ - overhead;
    // Rounds up: with 8168 bytes per chunk, a body of 8168 takes one chunk and 8169 takes two. An
    // empty body still needs one chunk to carry the headers.
    const size_t chunks = std::max<size_t>(1, (body.size() + perChunk - 1) / perChunk);
    if (asymmetric && chunks > 1)
        return CallResult::failure("OpenSecureChannel request does not fit one chunk");
    if (peerMaxChunkCount_ != 0 && chunks > peerMaxChunkCount_)
        return CallResult::failure("request needs more chunks than the server accepts");
    for (size_t i = 0; i < chunks; ++i) {
        const size_t offset = i * perChunk;
        const size_t length = std::min(perChunk, body.size() - offset);
        Encoder e;
        e.writeRaw(std::string(type, 3));
        // The receiver joins 'C' chunks until the one marked 'F' completes the message.
        e.writeByte(i + 1 == chunks ? 'F' : 'C');
        e.writeUInt32(static_cast<uint32_t>(overhead + length));
        e.writeUInt32(channelId_);
        e.writeRaw(securityHeader);
        // The sequence number advances for every chunk, not for every message, and runs on across
        // requests for the life of the connection.
        e.writeUInt32(++sequenceNumber_);
        e.writeUInt32(requestId);
        e.writeRaw(body.substr(offset, length));
        if (CallResult r = sendAll(e.bytes(), until); !r)
            return r;
    }
    return {};
}

// Collects the body of the answer to one request. Chunks for other requests are dropped, but they
// cannot prolong the wait, because each read is bound to the same deadline. The body is complete
// only on success.
CallResult UaClient::receiveMessage(uint32_t requestId, Clock::time_point until, std::string& body,
                                    std::string& messageType) {
    body.clear();
    uint32_t chunks = 0;
    for (;;) {
        std::string chunk;
        if (CallResult r = readChunk(until, chunk); !r)
            return r;
        Decoder d(chunk);
        const std::string type = d.readRaw(3);
        const char chunkType = static_cast<char>(d.readByte());
        (void)d.readUInt32();
        // An ERR message has no channel, security or sequence fields, so its code follows the
        // 8-byte header directly.
        if (type == "ERR") {
            const uint32_t code = d.readUInt32();
            const std::string reason = d.readString();
            return CallResult::failure(
                "server error " + statusText(code) + (reason.empty() ? "" : ": " + reason), code);
        }
        if (type != "MSG" && type != "OPN")
            return CallResult::failure("unexpected " + type + " message from the server");
        const uint32_t channel = d.readUInt32();
        if (type == "OPN") {
            (void)d.readString();     // security policy
            (void)d.readByteString(); // sender certificate
            (void)d.readByteString(); // receiver thumbprint
        } else {
            (void)d.readUInt32(); // token id
            // Checked only for MSG: while a channel is being issued its id is not known yet, and
            // openChannel itself compares the id on renewal.
            if (channel != channelId_)
                return CallResult::failure("message for another secure channel");
        }
        (void)d.readUInt32(); // sequence number
        const uint32_t id = d.readUInt32();
        // An abort chunk holds a status and a reason in place of body bytes and cancels the chunks
        // sent before it. One for another request is skipped.
        if (chunkType == 'A') {
            const uint32_t code = d.readUInt32();
            const std::string reason = d.readString();
            if (id == requestId)
                return CallResult::failure("server aborted the response: " + statusText(code) +
                                               (reason.empty() ? "" : " " + reason),
                                           code);
            continue;
        }
        if (id != requestId)
            continue; // a late answer to an earlier request
        // Counts only chunks of the awaited answer, so late answers do not use up the limit.
        if (++chunks > settings_.maxChunkCount)
            return CallResult::failure("response has too many chunks");
        // Tested before appending, so the joined body never grows past the configured maximum.
        if (body.size() + d.remaining() > settings_.maxMessageSize)
            return CallResult::failure("response exceeds the maximum message size");
        body += d.readRaw(d.remaining());
        if (chunkType == 'F') {
            messageType = type;
            return {};
        }
    }
}

void UaClient::writeRequestHeader(Encoder& e, uint32_t handle) const {
    // Null until CreateSession has stored a token, so the requests that open the channel and
    // create the session go out without one.
    e.writeNodeId(authenticationToken_);
    e.writeDateTime(nowAsDateTime());
    e.writeUInt32(handle);
    e.writeUInt32(0); // return diagnostics
    e.writeNullString();
    // Tells the server how long the client is willing to wait, with the same 1 ms floor as
    // deadline().
    e.writeUInt32(static_cast<uint32_t>(std::max(1, settings_.timeoutMs)));
    e.writeEmptyExtensionObject();
}

// On success, response.body starts at the service's own fields. On failure the connection is
// closed if the byte stream or the session can no longer be relied on; a well-formed refusal of
// this one request leaves it open.
CallResult UaClient::call(uint32_t requestTypeId, uint32_t responseTypeId, const std::string& requestBody,
                          Clock::time_point until, Response& response, const char* what) {
    Encoder e;
    e.writeNodeId(NodeId::numericId(0, requestTypeId));
    e.writeRaw(requestBody);
    const uint32_t requestId = ++requestId_;
    const bool opening = requestTypeId == kOpenSecureChannelRequest;
    // Closes even when a size limit stopped the request before any byte was sent.
    if (CallResult r = sendMessage(opening ? "OPN" : "MSG", e.bytes(), requestId, until); !r)
        return failConnection(std::move(r));
    std::string messageType;
    CallResult received;
    try {
        received = receiveMessage(requestId, until, response.body, messageType);
    } catch (const DecodeError& err) {
        received = CallResult::failure(std::string(what) + ": malformed message: " + err.what());
    }
    // Covers timeouts too: part of an answer may already have been read, and the next read would
    // then start in the middle of a message.
    if (!received)
        return failConnection(std::move(received));
    try {
        Decoder d(response.body);
        response.type = d.readNodeId();
        // A server that rejects a request outright answers with this type, which has just a
        // response header, so the type must be tested before the expected one.
        if (response.type == NodeId::numericId(0, kServiceFault)) {
            const uint32_t status = readResponseHeader(d);
            CallResult r = CallResult::failure(
                std::string(what) + " failed: ServiceFault " + statusText(status), status);
            // A fault such as an unsupported service concerns this request only. If the status
            // says the session or channel is gone, closing makes later calls fail at once with
            // "not connected".
            return invalidatesConnection(status) ? failConnection(std::move(r)) : r;
        }
        if (response.type != NodeId::numericId(0, responseTypeId))
            return failConnection(
                CallResult::failure(std::string(what) + ": unexpected response " + response.type.toString()));
        const uint32_t status = readResponseHeader(d);
        if (isBad(status)) {
            CallResult r = CallResult::failure(std::string(what) + " failed: " + statusText(status), status);
            return invalidatesConnection(status) ? failConnection(std::move(r)) : r;
        }
        // Removes the type id and response header, so the caller can decode from position 0. It
        // comes last, because the decoder reads from this same string.
        response.body.erase(0, d.position());
    } catch (const DecodeError& err) {
        return failConnection(CallResult::failure(std::string(what) + ": malformed response: " + err.what()));
    }
    return {};
}

// ---- connection ----

CallResult UaClient::connect() {
    std::lock_guard lock(mutex_);
    // Ends an existing connection first, under its own deadline; the new one is taken afterwards,
    // so a slow goodbye does not shorten the time to connect.
    disconnectLocked();
    return connectLocked(deadline());
}

CallResult UaClient::connectLocked(Clock::time_point until) {
    std::string host, port;
    if (!parseEndpoint(settings_.endpointUrl, host, port))
        return CallResult::failure("invalid endpoint URL '" + settings_.endpointUrl + "'");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
        return CallResult::failure("cannot resolve " + host + ": " + gai_strerror(rc));
    std::string lastError = "no address for " + host;
    // Tries the resolved addresses in turn and stops at the first that connects. They share the
    // deadline, and if all fail the error of the last attempt is reported.
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = errnoText("socket");
            continue;
        }
        // On a non-blocking socket, EINPROGRESS is the normal answer and means that the outcome
        // must be awaited with poll.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastError = errnoText("connect");
            ::close(fd);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        // poll reports a failed connect as ready too, so SO_ERROR has to be read to learn whether
        // the connection really stands.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            lastError = "timeout connecting to " + host + ":" + port;
        } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            lastError = "connect to " + host + ":" + port + ": " + std::strerror(soError);
        } else {
            // Leaving the loop here skips the close below, and the descriptor now belongs to the
            // client.
            fd_ = fd;
            break;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (fd_ < 0)
        return CallResult::failure(lastError);

    // Hello / Acknowledge.
    sequenceNumber_ = 0;
    // Until the server has answered, its messages are held to the size we offer in Hello.
    receiveChunkSize_ = settings_.receiveBufferSize;
    sendChunkSize_ = kMinBufferSize;
    {
        // Hello and Acknowledge have no channel or sequence fields, so they are built and read
        // here and bypass sendMessage and receiveMessage.
        Encoder e;
        e.writeRaw("HELF");
        e.writeUInt32(0); // size, patched below
        e.writeUInt32(0); // protocol version
        e.writeUInt32(settings_.receiveBufferSize);
        e.writeUInt32(settings_.receiveBufferSize); // send buffer size
        e.writeUInt32(settings_.maxMessageSize);
        e.writeUInt32(settings_.maxChunkCount);
        e.writeString(settings_.endpointUrl);
        e.patchUInt32(4, static_cast<uint32_t>(e.size()));
        if (CallResult r = sendAll(e.bytes(), until); !r)
            return failConnection(std::move(r));
    }
    try {
        std::string chunk;
        if (CallResult r = readChunk(until, chunk); !r)
            return failConnection(std::move(r));
        Decoder d(chunk);
        const std::string type = d.readRaw(3);
        const char chunkType = static_cast<char>(d.readByte());
        (void)d.readUInt32();
        if (type == "ERR") {
            const uint32_t code = d.readUInt32();
            const std::string reason = d.readString();
            return failConnection(CallResult::failure("server refused the connection: " + statusText(code) +
                                                          (reason.empty() ? "" : " " + reason),
                                                      code));
        }
        if (type != "ACK" || chunkType != 'F')
            return failConnection(CallResult::failure("expected Acknowledge, got " + type));
        (void)d.readUInt32(); // protocol version
        const uint32_t serverReceive = d.readUInt32();
        const uint32_t serverSend = d.readUInt32();
        peerMaxMessageSize_ = d.readUInt32();
        peerMaxChunkCount_ = d.readUInt32();
        if (serverReceive < kMinBufferSize || serverSend < kMinBufferSize)
            return failConnection(CallResult::failure("Acknowledge with buffer sizes below the minimum"));
        // The server has to keep its chunks within the receive buffer we offered.
        if (serverSend > settings_.receiveBufferSize)
            return failConnection(CallResult::failure("Acknowledge with a send buffer larger than offered"));
        // Our chunks must fit both the server's receive buffer and the send size announced in
        // Hello, which is our own receive size. With 65536 on the server and 16384 here, chunks
        // are 16384 bytes.
        sendChunkSize_ = std::min(serverReceive, settings_.receiveBufferSize);
        // From here on a chunk larger than the server itself announced is refused, even if it
        // would fit our buffer.
        receiveChunkSize_ = serverSend;
    } catch (const DecodeError& err) {
        return failConnection(CallResult::failure(std::string("malformed Acknowledge: ") + err.what()));
    }

    // The order is fixed: the session requests carry the channel's token id, and activation needs
    // the authentication token and policy id from CreateSession.
    if (CallResult r = openChannel(false, until); !r)
        return failConnection(std::move(r));
    if (CallResult r = createSession(until); !r)
        return failConnection(std::move(r));
    if (CallResult r = activateSession(until); !r)
        return failConnection(std::move(r));
    // Set only after all steps have succeeded, so read, write and isConnected never act on a
    // half-built connection.
    sessionActive_ = true;
    return {};
}

// Issues the first token or renews it on the open channel. Renewal keeps the session, so no new
// activation follows.
CallResult UaClient::openChannel(bool renew, Clock::time_point until) {
    Encoder e;
    writeRequestHeader(e, ++requestHandle_);
    e.writeUInt32(0);             // client protocol version
    e.writeUInt32(renew ? 1 : 0); // issue / renew
    e.writeUInt32(kMessageSecurityModeNone);
    // With security mode None no keys are derived, so the nonce can stay empty.
    e.writeByteString({}); // client nonce
    e.writeUInt32(settings_.requestedTokenLifetimeMs);
    Response response;
    if (CallResult r = call(kOpenSecureChannelRequest, kOpenSecureChannelResponse, e.bytes(), until, response,
                            "OpenSecureChannel");
        !r)
        return r;
    try {
        Decoder d(response.body);
        (void)d.readUInt32(); // server protocol version
        const uint32_t channel = d.readUInt32();
        const uint32_t token = d.readUInt32();
        (void)d.readDateTime();
        const uint32_t lifetime = d.readUInt32();
        (void)d.readByteString(); // server nonce
        // A renewal must keep the channel, since the session was created on it.
        if (renew && channel != channelId_)
            return failConnection(CallResult::failure("renewed token for another secure channel"));
        // With a lifetime of 0 renewIfDue would find the token due on every call.
        if (lifetime == 0)
            return failConnection(CallResult::failure("security token without lifetime"));
        channelId_ = channel;
        tokenId_ = token;
        tokenLifetimeMs_ = lifetime;
        // The age is counted from the arrival of the answer by the local clock, so a difference
        // from the server's clock does not matter.
        tokenIssued_ = Clock::now();
    } catch (const DecodeError& err) {
        return failConnection(
            CallResult::failure(std::string("malformed OpenSecureChannel response: ") + err.what()));
    }
    return {};
}

CallResult UaClient::renewIfDue(Clock::time_point until) {
    // Renew at three quarters of the lifetime, as the token stops being valid at its end.
    const auto age =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tokenIssued_).count();
    // Widened to 64 bits before multiplying, as three times a large 32-bit lifetime would
    // overflow. A lifetime of 3600000 ms is renewed from 2700000 ms on. Only read and write check
    // this, so an idle client does not renew.
    if (age < static_cast<int64_t>(tokenLifetimeMs_) * 3 / 4)
        return {};
    return openChannel(true, until);
}

CallResult UaClient::createSession(Clock::time_point until) {
    std::string nonce(32, '\0');
    std::random_device random;
    for (char& c : nonce)
        c = static_cast<char>(random() & 0xFF);
    Encoder e;
    writeRequestHeader(e, ++requestHandle_);
    e.writeString("urn:station:opc-ua-client"); // application URI
    e.writeString("urn:station");               // product URI
    // The mask byte tells which parts follow; here there is no locale, only the text.
    e.writeByte(0x02);                          // localized text: text only
    e.writeString("Station OPC UA client");
    e.writeUInt32(1); // client application
    e.writeNullString();
    e.writeNullString();
    e.writeInt32(-1);    // discovery URLs
    e.writeNullString(); // server URI
    e.writeString(settings_.endpointUrl);
    e.writeString("station");
    e.writeByteString(nonce);
    e.writeInt32(-1); // client certificate
    e.writeDouble(settings_.sessionTimeoutMs);
    e.writeUInt32(settings_.maxMessageSize);
    Response response;
    if (CallResult r =
            call(kCreateSessionRequest, kCreateSessionResponse, e.bytes(), until, response, "CreateSession");
        !r)
        return r;
    try {
        Decoder d(response.body);
        (void)d.readNodeId(); // session id
        // Identifies the session in the header of all later requests. Kept separate from the
        // session id, which is not used.
        authenticationToken_ = d.readNodeId();
        (void)d.readDouble();     // revised timeout
        (void)d.readByteString(); // server nonce
        (void)d.readByteString(); // server certificate
        // Holds the first anonymous policy of any endpoint, in case no endpoint without security
        // offers one.
        std::string fallback;
        anonymousPolicyId_.clear();
        const int32_t endpoints = d.readArrayLength();
        for (int32_t i = 0; i < endpoints; ++i) {
            (void)d.readString(); // endpoint URL
            readApplicationDescription(d);
            (void)d.readByteString(); // server certificate
            const uint32_t mode = d.readUInt32();
            (void)d.readString(); // security policy URI
            const int32_t policies = d.readArrayLength();
            for (int32_t j = 0; j < policies; ++j) {
                const std::string policyId = d.readString();
                const uint32_t tokenType = d.readUInt32();
                (void)d.readString(); // issued token type
                (void)d.readString(); // issuer endpoint URL
                (void)d.readString(); // security policy URI
                // Skipping is possible only here, after all five fields of the policy have been
                // read; otherwise the next policy would be decoded from the wrong position.
                if (tokenType != kUserTokenAnonymous)
                    continue;
                // The policy must belong to the kind of endpoint in use. If a signing endpoint
                // lists "anon_sign" first and the one without security lists "anon", then "anon"
                // is chosen and "anon_sign" remains the fallback.
                if (mode == kMessageSecurityModeNone && anonymousPolicyId_.empty())
                    anonymousPolicyId_ = policyId;
                if (fallback.empty())
                    fallback = policyId;
            }
            (void)d.readString(); // transport profile
            (void)d.readByte();   // security level
        }
        if (anonymousPolicyId_.empty())
            anonymousPolicyId_ = fallback.empty() ? "anonymous" : fallback;
    } catch (const DecodeError& err) {
        return failConnection(
            CallResult::failure(std::string("malformed CreateSession response: ") + err.what()));
    }
    return {};
}

CallResult UaClient::activateSession(Clock::time_point until) {
    // The identity token is encoded on its own first, because it is embedded as a byte string
    // whose length precedes it.
    Encoder token;
    token.writeString(anonymousPolicyId_);
    Encoder e;
    writeRequestHeader(e, ++requestHandle_);
    e.writeNullString(); // client signature algorithm
    e.writeInt32(-1);    // client signature
    e.writeInt32(-1);    // software certificates
    e.writeInt32(-1);    // locale ids
    e.writeNodeId(NodeId::numericId(0, kAnonymousIdentityToken));
    // Says that the body of the extension object is a byte string.
    e.writeByte(0x01);
    e.writeByteString(token.bytes());
    e.writeNullString(); // user token signature algorithm
    e.writeInt32(-1);    // user token signature
    Response response;
    // The response fields are not decoded; the status checked by call() is enough to know that the
    // session is active.
    return call(kActivateSessionRequest, kActivateSessionResponse, e.bytes(), until, response,
                "ActivateSession");
}

void UaClient::disconnect() {
    std::lock_guard lock(mutex_);
    disconnectLocked();
}

// The caller must hold the mutex. Results are ignored, since the socket is closed at the end
// whatever the server answers.
void UaClient::disconnectLocked() {
    if (fd_ < 0)
        return;
    const Clock::time_point until = deadline();
    if (sessionActive_) {
        Encoder e;
        writeRequestHeader(e, ++requestHandle_);
        e.writeBoolean(true); // delete subscriptions
        Response response;
        (void)call(kCloseSessionRequest, kCloseSessionResponse, e.bytes(), until, response, "CloseSession");
    }
    // Tested again because a failed CloseSession may already have closed the socket.
    if (fd_ >= 0) {
        Encoder e;
        e.writeNodeId(NodeId::numericId(0, kCloseSecureChannelRequest));
        // The session has been closed by now, so the last message goes out without its token.
        authenticationToken_ = NodeId{};
        writeRequestHeader(e, ++requestHandle_);
        (void)sendMessage("CLO", e.bytes(), ++requestId_, until);
    }
    // CLO gets no answer, so the socket is closed as soon as it is sent.
    closeSocket();
}

// ---- services ----

CallResult UaClient::read(const std::vector<NodeId>& nodes, std::vector<DataValue>& values) {
    // Held until the answer is decoded, so other callers, disconnect included, wait for the whole
    // exchange.
    std::lock_guard lock(mutex_);
    // Cleared before the first check, so a failed read never leaves values of an earlier one
    // behind.
    values.clear();
    if (fd_ < 0 || !sessionActive_)
        return CallResult::failure("not connected");
    const Clock::time_point until = deadline();
    // Done before the request is encoded, and within the same deadline.
    if (CallResult r = renewIfDue(until); !r)
        return r;
    Encoder e;
    writeRequestHeader(e, ++requestHandle_);
    // A maximum age of 0 asks the server for a fresh value instead of a cached one.
    e.writeDouble(0); // max age
    e.writeUInt32(2); // timestamps: both
    e.writeInt32(static_cast<int32_t>(nodes.size()));
    for (const NodeId& node : nodes) {
        e.writeNodeId(node);
        e.writeUInt32(kValueAttribute);
        e.writeNullString(); // index range
        e.writeUInt16(0);    // data encoding
        e.writeNullString();
    }
    Response response;
    if (CallResult r = call(kReadRequest, kReadResponse, e.bytes(), until, response, "Read"); !r)
        return r;
    try {
        Decoder d(response.body);
        const int32_t count = d.readArrayLength();
        // Results carry no node id and are matched by position, so a different count cannot be
        // assigned to nodes. A node that could not be read still has an entry, with its bad
        // status, and does not fail the call.
        if (static_cast<size_t>(count) != nodes.size())
            return failConnection(CallResult::failure("Read returned " + std::to_string(count) +
                                                      " results for " + std::to_string(nodes.size()) +
                                                      " nodes"));
        values.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            values.push_back(d.readDataValue());
    } catch (const DecodeError& err) {
        // Drops the entries decoded before the error, so the caller sees all results or none.
        values.clear();
        return failConnection(CallResult::failure(std::string("Read: malformed response: ") + err.what()));
    }
    return {};
}

// Works like read, but returns one status per node in the order given. Success means only that the
// server answered; each status must be checked for its own write.
CallResult UaClient::write(const std::vector<std::pair<NodeId, Value>>& nodeValues,
                           std::vector<uint32_t>& results) {
    std::lock_guard lock(mutex_);
    results.clear();
    if (fd_ < 0 || !sessionActive_)
        return CallResult::failure("not connected");
    const Clock::time_point until = deadline();
    if (CallResult r = renewIfDue(until); !r)
        return r;
    Encoder e;
    // A value that cannot be encoded is reported before anything is sent, so the connection stays
    // open.
    try {
        writeRequestHeader(e, ++requestHandle_);
        e.writeInt32(static_cast<int32_t>(nodeValues.size()));
        for (const auto& [node, value] : nodeValues) {
            e.writeNodeId(node);
            e.writeUInt32(kValueAttribute);
            e.writeNullString();
            // Only the value is filled in; status and timestamps keep their defaults.
            DataValue dv;
            dv.value = value;
            dv.hasValue = true;
            e.writeDataValue(dv);
        }
    } catch (const DecodeError& err) {
        return CallResult::failure(std::string("Write: ") + err.what());
    }
    Response response;
    if (CallResult r = call(kWriteRequest, kWriteResponse, e.bytes(), until, response, "Write"); !r)
        return r;
    try {
        Decoder d(response.body);
        const int32_t count = d.readArrayLength();
        if (static_cast<size_t>(count) != nodeValues.size())
            return failConnection(CallResult::failure("Write returned " + std::to_string(count) +
                                                      " results for " + std::to_string(nodeValues.size()) +
                                                      " nodes"));
        for (int32_t i = 0; i < count; ++i)
            results.push_back(d.readUInt32());
    } catch (const DecodeError& err) {
        // The writes may have taken effect on the server even though their statuses are lost.
        results.clear();
        return failConnection(CallResult::failure(std::string("Write: malformed response: ") + err.what()));
    }
    return {};
}

// Turns the per-node status into the result of the call. The output value is changed only on
// success.
CallResult UaClient::readTag(const std::string& tag, Value& value) {
    NodeId node;
    if (CallResult r = nodeForTag(tag, node); !r)
        return r;
    std::vector<DataValue> values;
    if (CallResult r = read({node}, values); !r)
        return r;
    // front() is valid because a successful read returns exactly as many values as nodes, here
    // one. Only the top bit counts as bad, so an uncertain status such as 0x40000000 still
    // delivers its value.
    if (isBad(values.front().status))
        return CallResult::failure("reading " + tag + ": " + statusText(values.front().status),
                                   values.front().status);
    value = values.front().value;
    return {};
}

// Fails on an invalid tag, a failed exchange or a refused write; in the last case the result
// carries the server's status for the node.
CallResult UaClient::writeTag(const std::string& tag, const Value& value) {
    NodeId node;
    if (CallResult r = nodeForTag(tag, node); !r)
        return r;
    std::vector<uint32_t> results;
    if (CallResult r = write({{node, value}}, results); !r)
        return r;
    if (isBad(results.front()))
        return CallResult::failure("writing " + tag + ": " + statusText(results.front()), results.front());
    return {};
}

} // namespace opcua
