#pragma once
// Acting on modal windows while the code under test waits for them: while this object lives, each
// showing of a modal window is handed to the action once. The action closes it; one it left open
// (a check inside it failed) is closed after it, so a failing test fails instead of hanging.

#include <QApplication>
#include <QDialog>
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
            if (++m_count > kMaxAnswers) {
                m_poll.stop();
                qCritical("modal windows keep coming back");
            } else {
                m_action(modal);
            }
            // An action that failed before closing its window must not leave the test waiting.
            if (m_answering && m_answering->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(m_answering.data()))
                    dialog->done(QDialog::Rejected);
                else
                    m_answering->close();
            }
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
    static constexpr int kMaxAnswers = 20;
    std::function<void(QWidget*)> m_action;
    QTimer m_poll;
    QPointer<QWidget> m_answering;
    int m_count = 0;
};
