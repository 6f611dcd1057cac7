/*
 * Shows a red message in a modal window that stays on top, with an optional sound. ExibirMensagem
 * is the simple way in: it builds the window, sets font, text and sound flag, leaves only btnOk
 * visible and blocks in exec(). The sound is started from showEvent, so the flag must be set
 * before the window is shown.
 */
#include "module/message_window.h"

#include "module/installation_settings.h"
#include "module/window_keys.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

namespace shell {

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setFixedSize(710, 295);

    pnlMsg = new QFrame(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setGeometry(0, 0, 710, 295);
    pnlMsg->setFrameShape(QFrame::Panel);
    pnlMsg->setFrameShadow(QFrame::Sunken);
    pnlMsg->setLineWidth(3);

    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(12, 12, 682, 242);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText); // a message is shown as written, never as markup
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(19);
    lblMsg->setFont(font);
    QPalette red = lblMsg->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(red);

    // The result is captured by value because the click comes long after this call has returned.
    // Positions leave 6 pixels between neighbours: btnSim ends at 144 + 137 = 281 and btnOk starts
    // at 287.
    auto makeButton = [this](const char* name, int x, int width, QDialog::DialogCode result) {
        auto* button = new QPushButton(pnlMsg);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, 256, width, 28);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        return button;
    };
    btnOk = makeButton("btnOk", 287, 137, QDialog::Accepted);
    btnOk->setDefault(true);
    btnSim = makeButton("btnSim", 144, 137, QDialog::Accepted);
    btnNao = makeButton("btnNao", 430, 137, QDialog::Rejected);
    PlayerErro = errorSoundFile();
    retranslateUi();
}

void TF_MensagemPadrao::retranslateUi() {
    setWindowTitle(tr("Mensagem"));
    btnOk->setText(tr("Ok"));
    btnSim->setText(tr("&Sim"));
    btnNao->setText(tr("&Não"));
}

void TF_MensagemPadrao::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

bool TF_MensagemPadrao::TocarSomErro() {
    try {
        if (!PlayerErro.isEmpty() && QFileInfo(PlayerErro).isFile()) {
            // Empty when the program is not on the search path; the code then falls through to the
            // beep.
            const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
            QProcess process;
            process.setProgram(player);
            process.setArguments({QStringLiteral("-q"), PlayerErro});
            // Keeps the database role password out of the player's environment.
            process.setProcessEnvironment(childProcessEnvironment());
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
            // Detached, so the sound neither delays the window nor ends with the local process
            // object. True means the player was started, not that it finished.
            if (!player.isEmpty() && process.startDetached())
                return true;
        }
        QApplication::beep();
    } catch (...) {
    }
    return false;
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (DisparaSomErro)
        TocarSomErro();
    QCoreApplication::processEvents(); // paint at once
}

// The base class would close the dialog on Escape, so it sees only keys that consumeEscape did not
// take.
void TF_MensagemPadrao::keyPressEvent(QKeyEvent* event) {
    if (!consumeEscape(event))
        QDialog::keyPressEvent(event);
}

void ExibirMensagem(const QString& texto, int tamanhoFonte, bool tocarSom) {
    auto window = std::make_unique<TF_MensagemPadrao>();
    // Zero or less keeps the constructor's size of 19 pixels.
    if (tamanhoFonte > 0) {
        QFont font = window->lblMsg->font();
        font.setPointSize(tamanhoFonte);
        window->lblMsg->setFont(font);
    }
    // Messages break their lines with a carriage return (alone or before a line feed), as the
    // plant's texts are written.
    QString linhas = texto.trimmed();
    // Pairs are replaced first: "a\r\nb" becomes "a\nb", whereas replacing the lone carriage
    // return first would leave two line breaks.
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    window->lblMsg->setText(linhas);
    window->DisparaSomErro = tocarSom;
    window->btnSim->hide();
    window->btnNao->hide();
    window->btnOk->show();
    window->exec();
}

} // namespace shell
