#pragma once
// A pseudo-terminal pair standing for a serial device: the station opens the device end by its path,
// the test plays the equipment on the other end. The device end is raw (no echo, no line editing),
// as a serial line is, and the test keeps it open so the pair lives while the station closes and
// reopens it.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        cfsetispeed(&raw, B9600);
        cfsetospeed(&raw, B9600);
        if (openpty(&m_equipment, &m_device, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_path = QString::fromLocal8Bit(name);
        fcntl(m_equipment, F_SETFL, fcntl(m_equipment, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        stopSending();
        closeEquipment();
        if (m_device >= 0)
            ::close(m_device);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    QString path() const { return m_path; }

    // Sends bytes as the equipment; what the line cannot take now is dropped, as a scale's would be.
    void send(const QByteArray& bytes) {
        if (m_equipment >= 0) [[maybe_unused]]
            auto n = ::write(m_equipment, bytes.constData(), bytes.size());
    }
    // What the station wrote to the equipment so far.
    QByteArray received() {
        QByteArray all;
        char buffer[512];
        for (ssize_t n; m_equipment >= 0 && (n = ::read(m_equipment, buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }
    // A scale that sends its frame again and again, as scales on a serial line do.
    void sendContinuously(const QByteArray& frame) {
        stopSending();
        m_sending = true;
        m_sender = std::thread([this, frame] {
            while (m_sending) {
                send(frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void stopSending() {
        m_sending = false;
        if (m_sender.joinable())
            m_sender.join();
    }
    // The device goes away (a cable pulled out): its equipment end closes.
    void closeEquipment() {
        stopSending();
        if (m_equipment >= 0)
            ::close(m_equipment);
        m_equipment = -1;
    }

private:
    int m_equipment = -1;
    int m_device = -1;
    QString m_path;
    std::atomic<bool> m_sending{false};
    std::thread m_sender;
};
