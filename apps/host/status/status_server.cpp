/*
 * Serves the status views from an event loop, one answer per socket. An accepted socket gets an
 * entry in m_connections and a deadline; onReadyRead gathers its bytes until a blank line ends the
 * head, respondTo picks a view or an error, and answer writes it and marks the entry answered. The
 * entry then stays until the client closes or the deadline fires, and drop takes it out. Being in
 * the map is what makes a socket live, so the handlers look it up first and ignore one that is
 * gone.
 */
#include "status_server.h"

#include "status_render.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace station_status {

namespace {

// A status without a case here goes out with the phrase "Error", so a new one passed to answer
// needs its line.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Error";
    }
}

constexpr char kText[] = "text/plain; charset=utf-8";

} // namespace

StatusServer::StatusServer(const StatusModel& model, QObject* parent)
    : StatusServer(model, Limits{}, parent) {}

StatusServer::StatusServer(const StatusModel& model, const Limits& limits, QObject* parent)
    : QObject(parent), m_model(model), m_limits(limits) {
    // The pending queue only bridges the accept and newConnection; it is emptied there at once.
    m_server.setMaxPendingConnections(std::max(1, m_limits.maxConnections));
    connect(&m_server, &QTcpServer::newConnection, this, &StatusServer::onNewConnection);
}

// The sockets have to go while the members still exist: their signals run lambdas that use
// m_connections.
StatusServer::~StatusServer() {
    close();
}

bool StatusServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

// Listening stops first so that nothing new comes in. drop erases the entry it is given, so the
// loop takes the first one again until the map is empty instead of iterating.
void StatusServer::close() {
    m_server.close();
    while (!m_connections.empty())
        drop(m_connections.begin()->first);
}

bool StatusServer::isListening() const {
    return m_server.isListening();
}
QHostAddress StatusServer::serverAddress() const {
    return m_server.serverAddress();
}
quint16 StatusServer::serverPort() const {
    return m_server.serverPort();
}
QString StatusServer::errorString() const {
    return m_server.errorString();
}
int StatusServer::openConnections() const {
    return static_cast<int>(m_connections.size());
}

// One signal may stand for several waiting connections, hence the loop. A refused socket never
// enters the map.
void StatusServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (openConnections() >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Requests are tiny; never let a client make the socket buffer more than the head allows.
        socket->setReadBufferSize(m_limits.maxHeadBytes + 1);
        // A child of the socket, so it is deleted along with it; drop only has to stop it.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] { drop(socket); });
        m_connections.emplace(socket, Connection{{}, timer, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        // A large answer may leave in several pieces, so this does nothing until bytesToWrite is
        // down to zero.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            auto it = m_connections.find(socket);
            if (it == m_connections.end() || !it->second.answered || socket->bytesToWrite() > 0)
                return;
            // All of the answer is out: close our side and let the client close its own, so that whatever
            // it still sends does not reset the connection before it has read the answer.
            if (const qintptr fd = socket->socketDescriptor(); fd >= 0)
                ::shutdown(static_cast<int>(fd), SHUT_WR);
        });
        timer->start(m_limits.deadlineMs);
        // Bytes that came in before readyRead was connected may not raise the signal again.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void StatusServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection& c = it->second;
    if (c.answered) {
        socket->readAll(); // a body or anything after the head: not ours to read, discarded
        return;
    }
    // The read is capped so that the stored head never passes maxHeadBytes + 4, 8196 bytes with
    // the default limit.
    c.head += socket->read(m_limits.maxHeadBytes + 4 - c.head.size());
    qsizetype end = c.head.indexOf("\r\n\r\n");
    if (end < 0)
        end = c.head.indexOf("\n\n");
    // An unfinished head that is still short enough waits for the next readyRead. The deadline is
    // not restarted here, so sending a byte at a time gains a client nothing.
    if (end < 0 || end > m_limits.maxHeadBytes) {
        if (c.head.size() > m_limits.maxHeadBytes)
            answer(socket, 431, kText, "request head too large\n", true);
        return;
    }
    // A copy is passed on because answer clears c.head while respondTo is still running.
    respondTo(socket, c.head.left(end));
}

void StatusServer::respondTo(QTcpSocket* socket, const QByteArray& head) {
    const qsizetype lineEnd = head.indexOf('\n');
    const QByteArray requestLine = (lineEnd < 0 ? head : head.left(lineEnd)).trimmed();
    // Exactly three parts are required: two spaces in a row give an empty fourth one and a 400.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/')) {
        answer(socket, 400, kText, "bad request\n", true);
        return;
    }
    const QByteArray& method = parts[0];
    const QByteArray& version = parts[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        answer(socket, version.startsWith("HTTP/") ? 505 : 400, kText, "unsupported version\n", true);
        return;
    }
    const bool head_only = method == "HEAD";
    if (method != "GET" && !head_only) {
        answer(socket, 405, kText, "read only: GET or HEAD\n", true, "Allow: GET, HEAD\r\n");
        return;
    }
    // The query is cut off before matching: "/status?x=1" is served as "/status".
    QByteArray path = parts[1];
    if (const qsizetype q = path.indexOf('?'); q >= 0)
        path.truncate(q);

    if (path == "/") {
        answer(socket, 200, "text/html; charset=utf-8", renderHtml(m_model.snapshot()), !head_only);
    } else if (path == "/status") {
        answer(socket, 200, "application/json", renderStatusJson(m_model.snapshot()), !head_only);
    } else if (path == "/metrics") {
        answer(socket, 200, "text/plain; version=0.0.4; charset=utf-8", renderMetrics(m_model.snapshot()),
               !head_only);
    } else {
        answer(socket, 404, kText, "not found\n", !head_only);
    }
}

// Sends at most one answer per connection. Content-Length counts the body even when withBody is
// false, as HEAD requires; each line in extraHeaders must bring its own CRLF.
void StatusServer::answer(QTcpSocket* socket, int status, const QByteArray& contentType,
                          const QByteArray& body, bool withBody, const QByteArray& extraHeaders) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->second.answered)
        return;
    // Set before the write, because flush can emit bytesWritten at once and that handler checks
    // it.
    it->second.answered = true;
    it->second.head.clear();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    if (contentType.startsWith("text/html"))
        out += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
    out += extraHeaders;
    out += "Connection: close\r\n\r\n";
    if (withBody)
        out += body;
    // A fresh deadline for the client to take the answer and close.
    it->second.deadline->start(m_limits.deadlineMs);
    socket->write(out);
    // Straight to the kernel: a client that has already closed its side makes Qt drop what is still
    // buffered here when it notices.
    socket->flush();
    socket->readAll();
}

void StatusServer::drop(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->second.deadline->stop();
    m_connections.erase(it);
    // Disconnected first, since abort emits disconnected and would call back in here. deleteLater
    // is needed because drop can run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace station_status
