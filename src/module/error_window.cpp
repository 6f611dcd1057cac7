/*
 * Turns a failure's technical text into one modal window with the database's wording. Translate is
 * the way in: a text holding CTB_ONLINE goes to inconsistenciasContabeis, other texts to mostrar,
 * which looks up the wording, fills Memo1 and blocks in exec(). That call runs an event loop, so
 * Translate can be entered again while a message is on screen; m_showing and m_pending turn such
 * nested calls into a queue that the outer call works off. sMensagemTecnica is set together with
 * the shown text, so copying yields a matching pair.
 */
#include "module/error_window.h"

#include "db/query.h"
#include "dialogs/accounting_inconsistency.h"
#include "module/database_services.h"
#include "module/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

namespace shell {

namespace {

// The frame is inset by 1 because a pen 2 wide adds its width to the rectangle: for 479 x 208 the
// rectangle is 477 x 206 and the drawn frame fills the picture exactly. The left band is painted
// last and covers the frame there.
QPixmap backgroundPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)));
    painter.fillRect(QRect(0, 0, 140, size.height()), QColor(225, 232, 245));
    return picture;
}

// The text the plant database gives the user for a failure's technical message.
QString mensagemDoBanco(const QString& mensagemTecnica) {
    db::TQuery query(&Data_Base(),
                     QStringLiteral("select zolta.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    // Bound as a parameter, so quotes in the message cannot break the statement.
    query.paramByName(QStringLiteral("1")).setAsString(mensagemTecnica);
    query.open();
    return query.fieldByName(QStringLiteral("mensagem")).asString();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setFixedSize(479, 208);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    // Created first: later siblings are stacked above it, so the picture filling the window stays
    // behind them.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundPicture(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    navy.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(navy);

    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonText = SpeedButton1->palette();
    buttonText.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    SpeedButton1->setPalette(buttonText);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    Fechar1 = PopupMenu1->addAction(QString());
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1); // the shortcut works without the menu open
    connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    // Replaces the text field's own context menu; the signal gives a position inside Memo1, which
    // popup() needs in screen coordinates.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    // Must follow the creation of the button and both actions, since it sets their texts.
    retranslateUi();
}

void TF_Erro::retranslateUi() {
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_Erro::Translate(QObject*, const QString& message) {
    // A failed online accounting posting: its inconsistencies are listed in their own window, and
    // this window stays closed.
    if (message.contains(QLatin1String("CTB_ONLINE"))) {
        inconsistenciasContabeis();
        return;
    }
    // Only the newest waiting entry is compared: with A on screen, the arrivals B, B, C, B leave
    // B, C, B in the queue.
    if (m_showing) {
        // Raised while an earlier error is on screen (its window runs its own event loop): shown
        // next, so the earlier one keeps its technical text for "Copiar informações técnicas".
        // A failure that repeats (a timer's) is queued once.
        if (m_pending.isEmpty() || m_pending.constLast() != message)
            m_pending.append(message);
        return;
    }
    mostrar(message);
    // Each entry is taken out before it is shown. Errors arriving meanwhile are appended by the
    // nested Translate and picked up by this same loop.
    while (!m_pending.isEmpty())
        mostrar(m_pending.takeFirst());
}

// Three steps on the database: record, show, empty. If recording fails, no window opens and the
// exception leaves through Translate.
void TF_Erro::inconsistenciasContabeis() {
    db::TQuery grava(&Data_Base(),
                     QStringLiteral("BEGIN") +
                         QStringLiteral("  ZOLTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                         QStringLiteral("END;"));
    grava.execSql();
    // Shared by both ways out of the window: the normal close and the failure path.
    const auto zera = [] {
        db::TQuery query(&Data_Base(),
                         QStringLiteral("BEGIN") +
                             QStringLiteral("  ZOLTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                             QStringLiteral("  DELETE ZOLTA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                             QStringLiteral("END;"));
        query.execSql();
    };
    try {
        dialogs::TF_ProcessarContabilizacaoInconsistencia janela(this);
        janela.AbrirInconsistencias();
        if (janela.temInconsistencias())
            janela.exec();
    } catch (...) {
        // The list is emptied before the window's failure goes on; that failure is the one reported.
        try {
            zera();
        } catch (...) {
        }
        // The inner handler has ended by now, so this rethrows the window's failure, not one from
        // zera().
        throw;
    }
    // Runs even when the list was empty and no window was shown. Being outside the try, a failure
    // here goes to the caller and is not attempted twice.
    zera();
}

void TF_Erro::mostrar(const QString& message) {
    sMensagemTecnica = message;
    QString shown;
    try {
        shown = mensagemDoBanco(message);
    } catch (...) {
        shown = message; // the failure being reported must still reach the user
    }
    Memo1->setPlainText(shown);
    m_showing = true;
    // Resets the flag even if exec() throws; left at true, it would make Translate queue every
    // later message without showing any.
    auto done = qScopeGuard([this] { m_showing = false; });
    exec();
}

// QDialog closes itself on Escape, so it gets the key only when consumeEscape returns false.
void TF_Erro::keyPressEvent(QKeyEvent* event) {
    if (!consumeEscape(event))
        QDialog::keyPressEvent(event);
}

// Ends the exec() in mostrar, after which Translate shows the next waiting message. The OK button
// and Fechar1 both lead here.
void TF_Erro::SpeedButton1Click() {
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    // The empty string leaves a blank line between the two sections. When the wording lookup
    // failed, both sections hold the same text.
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

} // namespace shell
