/*
 * Builds the window frames that record windows derive from and handles their closing and Enter
 * navigation. The base constructor stacks tool strip, line and client area; the derived one adds
 * the exit button and popup menu, then installs the window as an event filter on the whole
 * application. From then on eventFilter picks out key presses for the window's own focused
 * controls and passes them to FormKeyPress. The button, the menu entry and Escape all end in
 * B_SairClick.
 */
#include "module/base_forms.h"

#include "module/exception_handler.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {

QFrame* whitePanel(QWidget* parent, const char* name, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(height);
    // Without this a child widget does not paint its Window colour, and the white set below would
    // not show.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    return panel;
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    resize(398, 210);
    QPalette text = palette();
    // Child widgets inherit this colour unless they set their own; TF_Single_Form5 puts it back to
    // black.
    text.setColor(QPalette::WindowText, Qt::white);
    setPalette(text);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The fixed 37 pixels must hold the 5-pixel top panel and the 30-pixel toolbar, which leaves 2
    // spare. Raising either height means raising this one.
    Panel_ToolBar = whitePanel(this, "Panel_ToolBar", 37);
    auto* toolLayout = new QVBoxLayout(Panel_ToolBar);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(0);
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar", 5);
    toolLayout->addWidget(Panel_TopToolBar);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"
                                           "QToolButton { min-width: 70px; min-height: 26px; }"));
    toolLayout->addWidget(ToolBar1);
    Panel_Separator_1 = whitePanel(Panel_ToolBar, "Panel_Separator_1", 1);
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->addWidget(Panel_Separator_1);
    layout->addWidget(Panel_ToolBar);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel_Panel);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("clientArea"));
    // The stretch factor gives the client area the height left over by the strip and the line.
    layout->addWidget(m_clientArea, 1);
    // Virtual dispatch does not reach derived classes during construction, and the qualified name
    // makes that plain. TF_Single_Form5 calls its own version once its button and action exist.
    TF_Global_Form5::retranslateUi();
}

void TF_Global_Form5::retranslateUi() {
    setWindowTitle(tr("<Inserir um Título>"));
}

void TF_Global_Form5::changeEvent(QEvent* event) {
    // Here the call is virtual, so a language switch at run time reaches the most derived
    // retranslateUi.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Replaces the base's flags, including the fixed-size hint. It is done before the window is
    // shown, because changing flags hides a visible window.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, Qt::black);
    setPalette(text);

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setAutoRaise(true);
    B_Sair->setFixedSize(65, 26);
    QFont bold = B_Sair->font();
    bold.setBold(true);
    B_Sair->setFont(bold);
    QPalette navy = B_Sair->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_Sair->setPalette(navy);
    ToolBar1->addWidget(B_Sair);
    connect(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QString());
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well as to the menu makes Escape work while the menu is
    // closed. As a shortcut it also takes the key before QDialog's own Escape handling.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    // The window sees keys before its controls.
    qApp->installEventFilter(this);
    retranslateUi();
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() {
    // Stops application events from reaching this object while its children are being destroyed.
    qApp->removeEventFilter(this);
}

void TF_Single_Form5::retranslateUi() {
    TF_Global_Form5::retranslateUi();
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

void TF_Single_Form5::FormCreate() {
    // Pending events are delivered here, before a derived constructor's body has run. Handlers
    // that can fire at this point must not depend on anything the derived window sets up later.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::B_SairClick() {
    close();
}

void TF_Single_Form5::Sair1Click() {
    // Clicking instead of calling close() means that a disabled B_Sair also blocks Escape and the
    // menu entry.
    B_Sair->click();
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees every object in the application, so keys for other windows are left
        // alone. An ignored key travels on to the parent widgets; the focus test keeps them from
        // handling it a second time.
        if (widget && widget != this && isAncestorOf(widget) && widget->hasFocus()) {
            bool consumed = false;
            // A key whose handling failed goes no further (Enter would press the default button).
            return guarded(this, [&] { consumed = FormKeyPress(static_cast<QKeyEvent*>(event)); }) ? consumed
                                                                                                   : true;
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* focused = focusWidget();
    if (!focused)
        return false;
    // Both classes are tested because neither derives from the other.
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return false;
    if (auto* grid = qobject_cast<QAbstractItemView*>(focused)) {
        const QModelIndex current = grid->currentIndex();
        const int columns = grid->model() ? grid->model()->columnCount(current.parent()) : 0;
        if (current.isValid() && columns > 0) {
            // With four columns, column 1 moves to 2 and column 3 wraps to (3 + 1) % 4 = 0. The
            // row stays the same.
            const int next = (current.column() + 1) % columns;
            grid->setCurrentIndex(current.sibling(current.row(), next));
        }
        return false;
    }
    focusNextChild();
    return true;
}

} // namespace shell
