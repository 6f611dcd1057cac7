#pragma once
// The host launcher as a service: it runs the station until SIGTERM or SIGINT, then stops it the way
// the window's own stop does, once the box in progress is done, and tells the service manager how
// it goes (ready, watchdog pings while the line's reading thread is alive, stopping).

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace host {

class ServiceSupervisor : public QObject {
public:
    // How long a stop waits for the box in progress before it stops the station regardless (the
    // box is still written whole: the stop only keeps it from taking another).
    static constexpr int kBoxWaitMs = 60000;

    ServiceSupervisor();

    // From now on SIGTERM and SIGINT stop the station instead of ending the process.
    void catchStopSignals();
    // Says READY to the service manager once the station runs (or, without `startExpected`, once
    // its window is open), and starts the watchdog pings when the manager asks for them.
    void watch(bool startExpected);
    bool stopRequested() const { return m_stopRequested; }

private:
    void onSignal(int signalNumber);
    void poll();
    void pingWatchdog();

    bool m_startExpected = false;
    bool m_ready = false;
    bool m_stopRequested = false;
    bool m_stopPressed = false;
    bool m_silentLine = false;
    qint64 m_watchdogMs = 0;
    QElapsedTimer m_stopClock;
    QTimer m_poll;
    QTimer m_watchdog;
};

// Qt's messages with the priority prefix the journal reads on a service's output, when the
// process runs under the service manager with its output going to the journal.
void logToJournalWhenThere();

} // namespace host
