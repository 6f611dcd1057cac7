#pragma once
// The module-wide exception handler. Qt does not carry exceptions through its event loop, so every
// handler of the module that can fail (slots, timers, entry points) runs its work through guarded(),
// which hands whatever escapes to the handler the host session installed (the error window).

#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace shell {

// sender may be null; message is the failure's own (technical) text.
using ExceptionHandler = std::function<void(QObject* sender, const QString& message)>;

void setApplicationExceptionHandler(ExceptionHandler handler);
void clearApplicationExceptionHandler();

// The message of a caught exception: the text the failure carries.
QString exceptionMessage(const std::exception_ptr& failure);

// Hands a failure to the installed handler. When none is installed, or the handler itself fails,
// the failure is written to the process's error output: nothing escapes.
void reportException(QObject* sender, const std::exception_ptr& failure) noexcept;

// Runs work; a failure is reported and false returned.
template <typename Work> bool guarded(QObject* sender, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        reportException(sender, std::current_exception());
        return false;
    }
}

} // namespace shell
