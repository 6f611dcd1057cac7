#pragma once
// Acting on a modal window while the code under test waits for it: while this object lives, the
// first modal window that becomes active is handed to the action (which should close it).

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> action) : m_action(std::move(action)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_poll.stop();
                m_seen = true;
                m_action(modal);
            }
        });
        m_poll.start(10);
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_poll;
    bool m_seen = false;
};
