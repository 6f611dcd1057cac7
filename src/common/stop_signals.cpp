/*
 * Carries a signal out of its handler through a pipe: writeSignal stores the number as one byte,
 * the notifier on the read end wakes the event loop, and the callback runs there, free to do work
 * a handler may not.
 */
#include "common/stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {

int g_signalPipe[2] = {-1, -1};

void writeSignal(int signalNumber) {
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

bool onStopSignals(QObject* context, std::function<void(int signalNumber)> onSignal) {
    // Both ends are non-blocking: a full pipe cannot stall the handler, and the read loop below
    // ends once the pipe is empty.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
        char byte = 0;
        while (::read(g_signalPipe[0], &byte, 1) > 0)
            onSignal(byte);
    });
    return true;
}

} // namespace common
