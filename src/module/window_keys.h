#pragma once
// Windows that must not close on Escape (a must-see message, the error window, a running station)
// swallow it in their key handler: `if (!consumeEscape(event)) Base::keyPressEvent(event);`.

#include <QKeyEvent>
#include <QKeySequence>

namespace shell {

inline bool consumeEscape(QKeyEvent* event) {
    if (!event->matches(QKeySequence::Cancel))
        return false;
    event->accept();
    return true;
}

} // namespace shell
