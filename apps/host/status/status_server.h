#pragma once
// The station's read-only status page over HTTP/1.1: GET or HEAD of "/" (HTML), "/status" (JSON) and
// "/metrics" (Prometheus text). One request per connection, answered from a fresh snapshot and then
// closed. Lives on the thread that creates it; a client that is slow, sends too much or opens too many
// connections is cut off instead of holding anything up.

#include "status_model.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <unordered_map>

class QTcpSocket;
class QTimer;

namespace station_status {

class StatusServer : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int maxHeadBytes = 8 * 1024; // a longer request head gets 431 and the connection is closed
        int deadlineMs = 5000;       // to send the whole head, and again to take the whole answer
        int maxConnections = 32;     // connections beyond it are closed as soon as accepted
    };

    // `model` must outlive the server.
    explicit StatusServer(const StatusModel& model, QObject* parent = nullptr);
    StatusServer(const StatusModel& model, const Limits& limits, QObject* parent = nullptr);
    ~StatusServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    void close(); // stops listening and drops open connections
    bool isListening() const;
    QHostAddress serverAddress() const;
    quint16 serverPort() const;
    QString errorString() const;

    int openConnections() const;
    const Limits& limits() const { return m_limits; }

private:
    struct Connection {
        QByteArray head;
        QTimer* deadline = nullptr;
        bool answered = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
                bool withBody, const QByteArray& extraHeaders = {});
    void respondTo(QTcpSocket* socket, const QByteArray& head);
    void drop(QTcpSocket* socket);

    const StatusModel& m_model;
    Limits m_limits;
    QTcpServer m_server;
    std::unordered_map<QTcpSocket*, Connection> m_connections;
};

} // namespace station_status
