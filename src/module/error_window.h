#pragma once
// The module's one error window. Its Translate is the module-wide exception handler: it keeps the
// failure's technical text, shows the wording the plant database gives for it, and lets support
// staff copy both.

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace shell {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // Shows the error modally. The text shown is the database's wording of the message; when the
    // wording cannot be had (the connection is gone), the technical text itself. A failure of the
    // online accounting posting (its text holds CTB_ONLINE) goes to the inconsistency window instead;
    // a database failure while handling it leaves Translate.
    void Translate(QObject* sender, const QString& message);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;
    QString sMensagemTecnica;

public slots:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

protected:
    void changeEvent(QEvent* event) override;
    // Only "&OK" and "Fechar" close the window: Escape does not.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslateUi();
    void mostrar(const QString& message);
    // Records the failed posting's inconsistencies, lists them when there are any, and empties the
    // list again.
    void inconsistenciasContabeis();
    QStringList m_pending; // errors raised while the window was open, shown after it in order
    bool m_showing = false;
};

} // namespace shell
