// A small OPC UA client over opc.tcp for the line controller's tags: no message security,
// anonymous session, Read and Write of the Value attribute. Blocking calls, each bounded by the
// timeout setting; safe to use from a worker thread, calls on one client are serialised.
//
// Tag names map to nodes as follows: a full NodeId text ("ns=2;s=Linha01.DTR", "ns=2;i=1234",
// "i=85") is used as given; any other name is a string identifier in the default namespace
// (setting `defaultNamespace`, 1 by default: the index a server built on node-opcua gives to its
// own namespace, where it creates the variables it adds).
#pragma once

#include "opc/ua/binary_codec.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace opcua {

struct CallResult {
    bool ok = true;
    std::string error;
    uint32_t status = 0; // the StatusCode that failed the call, when one did
    explicit operator bool() const { return ok; }
    static CallResult failure(std::string message, uint32_t status = 0) {
        return {false, std::move(message), status};
    }
};

struct ClientSettings {
    std::string endpointUrl; // opc.tcp://host:port[/path]
    int timeoutMs = 5000;
    uint16_t defaultNamespace = 1;
    uint32_t requestedTokenLifetimeMs = 3600000;
    double sessionTimeoutMs = 60000;
    uint32_t receiveBufferSize = 65536;         // largest chunk accepted
    uint32_t maxMessageSize = 16 * 1024 * 1024; // largest assembled response
    uint32_t maxChunkCount = 512;
};

class UaClient {
public:
    explicit UaClient(ClientSettings settings);
    ~UaClient();
    UaClient(const UaClient&) = delete;
    UaClient& operator=(const UaClient&) = delete;

    // Opens the channel and an activated session; drops any previous connection first.
    CallResult connect();
    // Closes the session and the channel (best effort, bounded by the timeout).
    void disconnect();
    bool isConnected() const;

    // The node a tag name designates; fails for a malformed NodeId text.
    CallResult nodeForTag(const std::string& tag, NodeId& node) const;

    // Reads the Value attribute of each node. The call fails on transport or service errors;
    // a per-node bad status is left in its DataValue.
    CallResult read(const std::vector<NodeId>& nodes, std::vector<DataValue>& values);
    // Writes scalar values; the call fails on a transport or service error, and the per-node
    // results are returned in `results`.
    CallResult write(const std::vector<std::pair<NodeId, Value>>& values, std::vector<uint32_t>& results);

    // One tag: fails also when the node's status is bad.
    CallResult readTag(const std::string& tag, Value& value);
    CallResult writeTag(const std::string& tag, const Value& value);

    const ClientSettings& settings() const { return settings_; }
    // Lifetime the server granted to the current security token, in milliseconds.
    uint32_t tokenLifetimeMs() const;
    // Id of the security token in use; changes when the token is renewed.
    uint32_t securityTokenId() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Response {
        NodeId type;
        std::string body; // after the type id
    };

    CallResult connectLocked(Clock::time_point deadline);
    void closeSocket();
    void disconnectLocked();
    CallResult openChannel(bool renew, Clock::time_point deadline);
    CallResult renewIfDue(Clock::time_point deadline);
    CallResult createSession(Clock::time_point deadline);
    CallResult activateSession(Clock::time_point deadline);
    // Sends a service request and waits for its response; fails on ServiceFault or a bad
    // service result, leaving the decoder after the response header.
    CallResult call(uint32_t requestTypeId, uint32_t responseTypeId, const std::string& requestBody,
                    Clock::time_point deadline, Response& response, const char* what);
    void writeRequestHeader(Encoder& e, uint32_t handle) const;
    CallResult sendMessage(const char* type, const std::string& body, uint32_t requestId,
                           Clock::time_point deadline);
    CallResult receiveMessage(uint32_t requestId, Clock::time_point deadline, std::string& body,
                              std::string& messageType);
    CallResult readChunk(Clock::time_point deadline, std::string& chunk);
    // Waits until the socket is ready for `events` (poll's), or fails with `timeoutText` at the deadline.
    CallResult waitReady(short events, Clock::time_point deadline, const char* timeoutText);
    CallResult sendAll(const std::string& bytes, Clock::time_point deadline);
    CallResult recvExact(char* out, size_t n, Clock::time_point deadline);
    Clock::time_point deadline() const;
    CallResult failConnection(CallResult r);

    ClientSettings settings_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    bool sessionActive_ = false;
    // Transport limits agreed in Hello/Acknowledge.
    uint32_t sendChunkSize_ = 8192;
    uint32_t receiveChunkSize_ = 8192;
    uint32_t peerMaxMessageSize_ = 0;
    uint32_t peerMaxChunkCount_ = 0;
    // Secure channel.
    uint32_t channelId_ = 0;
    uint32_t tokenId_ = 0;
    uint32_t tokenLifetimeMs_ = 0;
    Clock::time_point tokenIssued_;
    uint32_t sequenceNumber_ = 0;
    uint32_t requestId_ = 0;
    uint32_t requestHandle_ = 0;
    // Session.
    NodeId authenticationToken_;
    std::string anonymousPolicyId_;
};

} // namespace opcua
