/*
 * Two timers on the Qt event loop carry the station through its life under systemd. One polls the
 * station window, to report readiness once and, after a stop signal, to press the window's button,
 * wait for its threads and close it. The other sends watchdog pings as long as the reading
 * thread's heartbeat is fresh. The signal handler only records the request, so a stop proceeds in
 * short steps between other events.
 */
#include "service.h"

#include "common/stop_signals.h"
#include "station_lookup.h"

#include <QApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <systemd/sd-daemon.h>

namespace host {

namespace {

Q_LOGGING_CATEGORY(lcService, "station.service")

void say(const QString& text) {
    std::printf("%s\n", qUtf8Printable(text));
    std::fflush(stdout);
}

void notify(const QString& state) {
    // Without a notification socket in the environment sd_notify does nothing, so the same calls
    // serve a start by hand.
    sd_notify(0, state.toUtf8().constData());
}

} // namespace

ServiceSupervisor::ServiceSupervisor() {
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    connect(&m_watchdog, &QTimer::timeout, this, [this] { pingWatchdog(); });
}

void ServiceSupervisor::catchStopSignals() {
    common::onStopSignals(this, [this](int signalNumber) { onSignal(signalNumber); });
}

void ServiceSupervisor::watch(bool startExpected) {
    m_startExpected = startExpected;
    m_poll.start();
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        m_watchdogMs = static_cast<qint64>(usec / 1000);
        // Half the manager's limit leaves room for a late ping: 30 s gives 30000 ms and a ping
        // every 15000 ms. The floor of 1 keeps a tiny limit from making a zero-interval timer.
        m_watchdog.start(static_cast<int>(std::max<qint64>(m_watchdogMs / 2, 1)));
    }
}

void ServiceSupervisor::onSignal(int signalNumber) {
    // A repeated signal must not restart the clock, or each one would lengthen the wait for the
    // box.
    if (m_stopRequested) {
        say(QStringLiteral("Sinal %1 recebido: a parada já está em andamento e espera a caixa em curso.")
                .arg(signalNumber));
        return;
    }
    m_stopRequested = true;
    m_stopClock.start();
    notify(QStringLiteral("STOPPING=1"));
    say(QStringLiteral("Parada pedida (sinal %1): a caixa em andamento termina antes.").arg(signalNumber));
    // Needed when watch() was not called before: the stop is carried out by poll().
    m_poll.start();
}

void ServiceSupervisor::poll() {
    QWidget* station = stationWindow();
    if (!m_stopRequested) {
        const bool running = station && station->property("emExecucao").toBool();
        if (!m_ready && station && (running || !m_startExpected)) {
            m_ready = true;
            notify(QStringLiteral("READY=1\nSTATUS=Estação em execução"));
        }
        return;
    }
    // The window was never opened or is already gone, so only the event loop remains to end.
    if (!station) {
        QApplication::quit();
        return;
    }
    QThread* thread = readingThread(station);
    if (!m_stopPressed) {
        // The box being weighed goes on to its record, label and answer; no new one is taken.
        const bool busy = thread && thread->property("ocupado").toBool();
        if (busy && m_stopClock.elapsed() < kBoxWaitMs)
            return;
        // Set before the click, which runs its handlers at once: a nested event loop there could
        // call poll() again and click twice.
        m_stopPressed = true;
        if (station->property("emExecucao").toBool())
            if (auto* button = station->findChild<QPushButton*>(QStringLiteral("btnInicio")))
                button->click();
        return;
    }
    // The window's stop asked the thread to end; the window closes once it has.
    for (QThread* child : station->findChildren<QThread*>(Qt::FindDirectChildrenOnly))
        if (!child->isFinished())
            return;
    m_poll.stop();
    station->close();
}

void ServiceSupervisor::pingWatchdog() {
    // The event loop runs (this is called from it); the line's thread must be alive too.
    QThread* thread = readingThread(stationWindow());
    // With no live thread, or with a stop under way, the running loop alone earns the ping.
    if (thread && !m_stopRequested) {
        const qint64 silentMs =
            QDateTime::currentMSecsSinceEpoch() - thread->property("batimento").toLongLong();
        if (silentMs > m_watchdogMs) {
            // Logged once per silence; the next ping clears the flag.
            if (!m_silentLine)
                qCWarning(lcService,
                          "Linha sem sinal de vida há %lld ms: o serviço deixa de responder ao watchdog",
                          static_cast<long long>(silentMs));
            m_silentLine = true;
            return;
        }
    }
    m_silentLine = false;
    notify(QStringLiteral("WATCHDOG=1"));
}

void logToJournalWhenThere() {
    if (qEnvironmentVariableIsEmpty("JOURNAL_STREAM"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Priorities as syslog counts them: 3 error, 4 warning, 6 info, 7 debug.
        int priority = 6;
        switch (type) {
        case QtDebugMsg:
            priority = 7;
            break;
        case QtInfoMsg:
            priority = 6;
            break;
        case QtWarningMsg:
            priority = 4;
            break;
        case QtCriticalMsg:
        case QtFatalMsg:
            priority = 3;
            break;
        }
        std::fprintf(stderr, "<%d>%s\n", priority, qUtf8Printable(message));
        std::fflush(stderr);
    });
}

} // namespace host
