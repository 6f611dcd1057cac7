/*
 * Keeps one handler for the whole module behind a mutex and turns a caught exception into the text
 * passed to it. Failures in reporting end in the error output.
 */
#include "module/exception_handler.h"

#include <QtGlobal>
#include <mutex>
#include <stdexcept>

namespace shell {

namespace {
std::mutex g_handlerMutex;
ExceptionHandler g_handler;
} // namespace

void setApplicationExceptionHandler(ExceptionHandler handler) {
    std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

void clearApplicationExceptionHandler() {
    setApplicationExceptionHandler({});
}

// Rethrowing is how the type behind the pointer is found; failure must not be null.
QString exceptionMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void reportException(QObject* sender, const std::exception_ptr& failure) noexcept {
    try {
        const QString message = exceptionMessage(failure);
        ExceptionHandler handler;
        {
            // The handler is copied under the lock and called after its release: it may block in a
            // window while another failure is reported.
            std::lock_guard lock(g_handlerMutex);
            handler = g_handler;
        }
        if (!handler) {
            qCritical("%s", qUtf8Printable(message));
            return;
        }
        try {
            handler(sender, message);
        } catch (...) {
            qCritical("%s (ao exibir: %s)", qUtf8Printable(exceptionMessage(std::current_exception())),
                      qUtf8Printable(message));
        }
    } catch (...) {
        qCritical("Falha ao relatar um erro");
    }
}

} // namespace shell
