#pragma once
// The common frame of the module's record windows: a white tool strip at the top; the single-record
// window adds "&Sair" (also Escape) and moves between fields with Enter.

#include <QDialog>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;

namespace shell {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;

    // Where derived windows put their own controls, below the tool strip.
    QWidget* clientArea() const { return m_clientArea; }

protected:
    void changeEvent(QEvent* event) override;
    virtual void retranslateUi();

private:
    QWidget* m_clientArea;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

public slots:
    void B_SairClick();
    void Sair1Click();

protected:
    // Runs at the end of construction; a derived window does its own creation work in its own
    // constructor, after this one.
    void FormCreate();
    // Enter: in a grid the current column moves one to the right (wrapping) and the grid still gets
    // the key; in a multi-line text Enter keeps its meaning; elsewhere the key is consumed and focus
    // moves to the next control. Returns true when the key was consumed.
    virtual bool FormKeyPress(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslateUi() override;
};

} // namespace shell
