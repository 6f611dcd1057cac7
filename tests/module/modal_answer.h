#pragma once
// Acting on modal windows while the code under test waits for them: while this object lives, each
// showing of a modal window is handed to the action once (the action should close it).

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> action) : m_action(std::move(action)) {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_answering)
                return; // nothing new: none, or the showing already answered
            m_answering = modal;
            ++m_count;
            m_action(modal);
        });
        m_poll.start(10);
    }
    ~ModalAnswer() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_count > 0; }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == m_answering)
            m_answering = nullptr; // a later showing of the same window is a new one
        return false;
    }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_poll;
    QPointer<QWidget> m_answering;
    int m_count = 0;
};
