#pragma once
// The standard message window: one large red message that stays on top of every window until the
// operator presses "Ok", optionally with the error sound. The one way to show a must-see message at
// the line.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace shell {

class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    QFrame* pnlMsg;
    QLabel* lblMsg;
    QPushButton* btnOk;
    QPushButton* btnSim;
    QPushButton* btnNao;
    QString PlayerErro; // the error sound file
    bool DisparaSomErro = false;

    // Plays the error sound when its file exists, else sounds the system beep. True when the file
    // was played. Never fails.
    bool TocarSomErro();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Only "Ok" (or, where shown, "&Sim"/"&Não") closes the window: Escape does not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslateUi();
};

// Shows `texto` (trimmed; a carriage return breaks the line) in the standard message window,
// modally, at `tamanhoFonte` points; plays the error sound first when asked. Returns when the
// operator closes it. User-interface thread only.
void ExibirMensagem(const QString& texto, int tamanhoFonte, bool tocarSom);

} // namespace shell
