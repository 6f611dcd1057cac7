#pragma once
// A raw-print listener on 127.0.0.1: what a network label printer (or a spooler's socket backend)
// would receive. Each connection is read to its end on the listener's own thread and kept, in the
// order the connections closed.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A listening socket on 127.0.0.1, on `port` (0: one of the system's choosing, told in `bound`).
inline int listenOnLoopback(quint16 port, quint16& bound) {
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening, 16) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("cannot listen on 127.0.0.1:%u", unsigned(port));
    bound = ntohs(address.sin_port);
    return listening;
}

class RawListener {
public:
    // On a port of its own choosing, or on `port` (a printer that comes back where it was).
    //
    // A listener answers nothing, not even a network printer's status query, and would keep each
    // query's connection among the labels it received. So, unless the test chose a wait itself
    // (STATION_PRINTER_STATUS_MS), constructing one turns the query off for the process and for the
    // programs it starts afterwards.
    explicit RawListener(quint16 port = 0) {
        if (!qEnvironmentVariableIsSet("STATION_PRINTER_STATUS_MS"))
            qputenv("STATION_PRINTER_STATUS_MS", "0");
        m_socket = listenOnLoopback(port, m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~RawListener() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        ::shutdown(m_socket, SHUT_RDWR); // wakes the blocked accept
        m_thread.join();
        ::close(m_socket);
    }
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

    // Waits until at least `count` connections have been read to their end.
    bool waitFor(size_t count, int timeoutMs = 20000) {
        std::unique_lock lock(m_mutex);
        return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_payloads.size() >= count; });
    }
    std::vector<QByteArray> payloads() const {
        std::lock_guard lock(m_mutex);
        return m_payloads;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_payloads.clear();
    }

private:
    void run() {
        for (;;) {
            const int connection = ::accept(m_socket, nullptr, nullptr);
            if (connection < 0) {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    return;
                continue;
            }
            QByteArray payload;
            char buffer[4096];
            for (;;) {
                // A peer that never closes is given up after a while, so the listener always ends.
                pollfd ready{connection, POLLIN, 0};
                if (::poll(&ready, 1, 15000) <= 0)
                    break;
                const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
                if (read <= 0)
                    break;
                payload.append(buffer, read);
            }
            ::close(connection);
            std::lock_guard lock(m_mutex);
            m_payloads.push_back(payload);
            m_received.notify_all();
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_received;
    std::vector<QByteArray> m_payloads;
    bool m_stopping = false;
};

// A loopback port nobody listens on.
inline quint16 unusedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}
