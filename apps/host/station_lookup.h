#pragma once
// The host reaches the station only through Qt's objects: its window among the top-level widgets
// and the line's reading thread among the window's children (the host does not link the module).

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace host {

// The open station window, or null.
inline QWidget* stationWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("F_ProducaoAutomatizada") && window->isVisible())
            return window;
    return nullptr;
}

// The window's running reading thread that was not asked to end, or null.
inline QThread* readingThread(QWidget* window) {
    if (!window)
        return nullptr;
    for (QThread* thread : window->findChildren<QThread*>(Qt::FindDirectChildrenOnly))
        if (thread->isRunning() && !thread->isInterruptionRequested())
            return thread;
    return nullptr;
}

} // namespace host
