#pragma once
// SIGINT and SIGTERM turned into calls on the event loop: the signal handler only writes the
// signal's number into a pipe, and the thread that owns `context` calls `onSignal` with it, once
// per signal received. For programs that stop cleanly on Ctrl-C or a service manager's stop. One
// per process; false when the pipe cannot be made (the signals then keep their default action).

#include <functional>

class QObject;

namespace common {

bool onStopSignals(QObject* context, std::function<void(int signalNumber)> onSignal);

} // namespace common
