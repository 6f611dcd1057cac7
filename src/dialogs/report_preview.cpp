/*
 * Shows a paged report in a print preview widget and lets buttons, a popup menu, a zoom list and
 * the page field drive it. Execute binds the report and runs the window modally; showEvent resets
 * the state and sends the focus to the page field, whose first FocusIn, seen by eventFilter,
 * produces the pages through paintRequested. Page changes made here go through goToPage, which
 * then lets viewerChanged copy the viewer's real page back to the field and the status line. The
 * keyboard stays with the page field, so its filter also carries the scrolling keys. Button, menu,
 * zoom and page field handlers run inside shell::guarded, which is where their exceptions arrive.
 */
#include "dialogs/report_preview.h"

#include "common/paged_report.h"
#include "dialogs/num_edit.h"
#include "module/exception_handler.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace dialogs {

namespace {

constexpr QSize kButtonSize(87, 50);
// One Page Up or Page Down press moves at most this many single steps of the scroll bar. With a
// single step of 20 that is 200 pixels, or less when the edge of the page is nearer.
constexpr int kPageScrollSteps = 10;
// Zoom list: the three fitting modes, then fixed percentages.
enum ZoomItem { PageWidth, WholePage, NormalSize, FirstPercentage };
// These follow the three fitting modes in the combo box, so list index 3 is 10% and index 8 is
// 150%. The enum, this table and the order of items in retranslateUi have to stay in step.
constexpr int kZoomPercentages[] = {10, 25, 50, 75, 100, 150};

// The bar must already have its layout, since the button is appended to it. The button takes no
// focus: a click that moved the focus would fire FocusOut on the page field and run goToFieldPage
// before the button's own handler.
QToolButton* toolButton(QFrame* bar, const char* name, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(kButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->layout()->addWidget(button);
    return button;
}

void addSeparator(QFrame* bar) {
    auto* line = new QFrame(bar);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->layout()->addWidget(line);
}

// A caption over its control, as one tool bar item.
QWidget* captioned(QFrame* bar, QLabel* caption, QWidget* control) {
    auto* box = new QWidget(bar);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    // Adding the two widgets to this layout makes the box their parent, even though the
    // constructor creates them as children of the window.
    layout->addWidget(caption);
    layout->addWidget(control);
    bar->layout()->addWidget(box);
    return box;
}

} // namespace

// The order matters at both ends: view() needs the viewer to exist, and retranslateUi comes last
// because it writes to nearly all the controls and calls viewerChanged.
TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("F_Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The viewer works on this member printer, so the page setup that Execute applies to it
    // decides the format of the previewed pages.
    ppViewer1 = new QPrintPreviewWidget(&m_viewerPrinter, this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // The page field drives the viewer from the keyboard; the viewer never takes the focus from it.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    view()->setFocusPolicy(Qt::NoFocus);
    ppViewer1->fitToWidth();
    layout->addWidget(ppViewer1, 1);
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, &TF_Preview::paintRequested);
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, &TF_Preview::viewerChanged);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* barLayout = new QHBoxLayout(ToolBar1);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(2);
    layout->addWidget(ToolBar1);
    B_Sair = toolButton(ToolBar1, "B_Sair", QStyle::SP_DialogCloseButton);
    B_Imprime = toolButton(ToolBar1, "B_Imprime", QStyle::SP_FileIcon);
    addSeparator(ToolBar1);
    SpeedButton3 = toolButton(ToolBar1, "SpeedButton3", QStyle::SP_MediaSkipBackward);
    SpeedButton4 = toolButton(ToolBar1, "SpeedButton4", QStyle::SP_MediaSeekBackward);
    SpeedButton5 = toolButton(ToolBar1, "SpeedButton5", QStyle::SP_MediaSeekForward);
    SpeedButton6 = toolButton(ToolBar1, "SpeedButton6", QStyle::SP_MediaSkipForward);
    addSeparator(ToolBar1);

    L_Paginacao = new QLabel(this);
    L_Paginacao->setObjectName(QStringLiteral("L_Paginacao"));
    NumEdit1 = new TNumEdit(this);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    // A right click anywhere shows the window's own menu, not the edit's.
    NumEdit1->setContextMenuPolicy(Qt::NoContextMenu);
    NumEdit1->setAlignment(Qt::AlignCenter);
    QFont bold = NumEdit1->font();
    bold.setBold(true);
    NumEdit1->setFont(bold);
    NumEdit1->setValue(1);
    // The window sees the field's keys and focus changes before the field does and can keep a key
    // from it.
    NumEdit1->installEventFilter(this);
    captioned(ToolBar1, L_Paginacao, NumEdit1);

    L_Zoom = new QLabel(this);
    AdrockComboBox1 = new QComboBox(this);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setContextMenuPolicy(Qt::NoContextMenu);
    AdrockComboBox1->setEditable(false);
    captioned(ToolBar1, L_Zoom, AdrockComboBox1);
    barLayout->addStretch(1);
    // The activated signal fires for a choice by the user only. Setting the index from showEvent
    // or retranslateUi therefore changes no zoom, which is why showEvent calls fitToWidth itself.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this](int index) { shell::guarded(this, [&] { zoomChosen(index); }); });

    auto* statusLine = new QFrame(this);
    statusLine->setObjectName(QStringLiteral("StatusBar1"));
    statusLine->setFrameShape(QFrame::StyledPanel);
    auto* statusLayout = new QHBoxLayout(statusLine);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    L_Status = new QLabel(statusLine);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont boldStatus = L_Status->font();
    boldStatus.setBold(true);
    L_Status->setFont(boldStatus);
    statusLayout->addWidget(L_Status);
    layout->addWidget(statusLine);

    const auto clicked = [this](QToolButton* button, void (TF_Preview::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                [this, handler] { shell::guarded(this, [&] { (this->*handler)(); }); });
    };
    clicked(B_Sair, &TF_Preview::B_SairClick);
    clicked(B_Imprime, &TF_Preview::B_ImprimeClick);
    clicked(SpeedButton3, &TF_Preview::SpeedButton3Click);
    clicked(SpeedButton4, &TF_Preview::SpeedButton4Click);
    clicked(SpeedButton5, &TF_Preview::SpeedButton5Click);
    clicked(SpeedButton6, &TF_Preview::SpeedButton6Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Items start with an empty text; retranslateUi supplies it, at construction and after each
    // language change.
    const auto menuItem = [this](const char* name, const QKeySequence& shortcut, auto work) {
        QAction* action = PopupMenu1->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the window as well as to the menu, because the shortcut of an
        // action held by a closed popup menu alone would not fire.
        addAction(action);
        connect(action, &QAction::triggered, this, [this, work] { shell::guarded(this, work); });
        return action;
    };
    Imprime1 = menuItem("Imprime1", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { B_ImprimeClick(); });
    IrParaPagina1 = menuItem("IrParaPagina1", QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        NumEdit1->setFocus(Qt::ShortcutFocusReason);
        NumEdit1->selectAll();
    });
    Zoom1 = menuItem("Zoom1", QKeySequence(Qt::CTRL | Qt::Key_Z),
                     [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    Sair1 = menuItem("Sair1", QKeySequence(Qt::Key_Escape), [this] { B_SairClick(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    // Focus given to the window itself goes on to the page field, which is what the keyboard
    // navigation relies on.
    setFocusProxy(NumEdit1);
    retranslateUi();
}

void TF_Preview::retranslateUi() {
    setWindowTitle(tr("Visualização"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    SpeedButton3->setToolTip(tr("Primeira página"));
    SpeedButton4->setToolTip(tr("Página anterior"));
    SpeedButton5->setToolTip(tr("Próxima página"));
    SpeedButton6->setToolTip(tr("Última página"));
    L_Paginacao->setText(tr("Paginação"));
    NumEdit1->setToolTip(tr("Ir para a página ..."));
    L_Zoom->setText(tr("Zoom"));
    const QStringList zoomItems = {tr("Largura da Página"), tr("Página Inteira"), tr("Tamanho Normal")};
    // Read before clear(), which drops the index to -1. On the first call the list is still empty
    // and -1 becomes 0, the page width; later a chosen 4 (25%) is still 4 after the refill.
    const int chosen = std::max(0, AdrockComboBox1->currentIndex());
    AdrockComboBox1->clear();
    AdrockComboBox1->addItems(zoomItems);
    for (const int percentage : kZoomPercentages)
        AdrockComboBox1->addItem(tr("%1%").arg(percentage));
    AdrockComboBox1->setCurrentIndex(chosen);
    Imprime1->setText(tr("Imprime"));
    IrParaPagina1->setText(tr("Ir para página ..."));
    Zoom1->setText(tr("Zoom"));
    Sair1->setText(tr("Sair"));
    // The status text is translated too and has to be built again.
    viewerChanged();
}

void TF_Preview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// Blocks until the window closes, so the report has to live only as long as this call. The printer
// is set up before exec() because the pages are painted while the window is running.
int TF_Preview::Execute(const report::PagedReport& report) {
    m_report = &report;
    // The report is the caller's: nothing here refers to it once the window has run.
    const auto forget = qScopeGuard([this] { m_report = nullptr; });
    report.setUpPrinter(m_viewerPrinter);
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

// Spontaneous show events, such as a restore from the minimised state, are left out so that the
// produced pages, the zoom and the current page survive them.
void TF_Preview::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // Cleared before the focus is requested, because the FocusIn that follows produces the
        // report only while this is false.
        Executed = false;
        AdrockComboBox1->setCurrentIndex(PageWidth);
        ppViewer1->fitToWidth();
        NumEdit1->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

// The flag goes up first: updatePreview emits paintRequested at once, and the slot paints nothing
// while Executed is false.
void TF_Preview::produceReport() {
    Executed = true;
    ppViewer1->updatePreview();
}

void TF_Preview::paintRequested(QPrinter* printer) {
    // Until the page field first takes the focus the viewer has nothing to show: the report is
    // produced once, then.
    if (Executed && m_report)
        m_report->paint(printer);
}

// Paints straight from the report without the viewer, so it does not depend on the preview having
// been produced.
bool TF_Preview::printTo(QPrinter* printer) {
    return m_report && m_report->paint(printer);
}

void TF_Preview::viewerChanged() {
    const int pages = ppViewer1->pageCount();
    if (pages == 0) {
        L_Status->clear();
        return;
    }
    const int page = ppViewer1->currentPage();
    // A focused field that already names the current page is left alone, which keeps the cursor
    // and selection while the user types. If it holds 12 and the viewer is on page 4, it is
    // rewritten to 4.
    if (!NumEdit1->hasFocus() || NumEdit1->Value() != page)
        NumEdit1->setValue(page);
    L_Status->setText(tr("Página %1 de %2").arg(page).arg(pages));
}

// Closing ends the exec() that Execute is waiting in.
void TF_Preview::B_SairClick() {
    close();
}

void TF_Preview::B_ImprimeClick() {
    if (!m_report)
        return;
    // A printer of its own, so that what the user picks in the print dialog does not alter the
    // preview's page setup.
    QPrinter printer(QPrinter::HighResolution);
    m_report->setUpPrinter(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The exception travels to the shell::guarded call around the button or menu action.
    // Cancelling the dialog has already returned quietly.
    if (!printTo(&printer))
        throw std::runtime_error(tr("Não foi possível imprimir o relatório.").toStdString());
}

void TF_Preview::SpeedButton3Click() {
    goToPage(1);
}

// On the first page this asks for page 0, and the next-page button on the last page asks for one
// past the end; goToPage lets the viewer refuse both.
void TF_Preview::SpeedButton4Click() {
    goToPage(ppViewer1->currentPage() - 1);
}

void TF_Preview::SpeedButton5Click() {
    goToPage(ppViewer1->currentPage() + 1);
}

void TF_Preview::SpeedButton6Click() {
    goToPage(ppViewer1->pageCount());
}

void TF_Preview::goToPage(int page) {
    // A page outside the report leaves the viewer where it is.
    ppViewer1->setCurrentPage(page);
    // Called directly so that the field and status are right after a refused page as well.
    viewerChanged();
}

// Runs on Enter and when the field loses the focus, so a typed page takes effect either way.
void TF_Preview::goToFieldPage() {
    // Any number typed (however long) names a page of the report or none.
    const double page = NumEdit1->Value();
    // The range is checked on the double because converting one too large for an int is undefined.
    // In a report of 12 pages, 5 goes to page 5, while 40 becomes 0, which the viewer refuses.
    goToPage(page >= 1 && page <= ppViewer1->pageCount() ? int(page) : 0);
    // Written without a condition, since viewerChanged skips a focused field whose value already
    // matches and returns early when there are no pages.
    NumEdit1->setValue(ppViewer1->currentPage());
}

// Index 5 selects entry 2 of the percentages, 50, and sets the factor 0.5. An index outside the
// list changes no zoom. The focus then returns to the page field so that the scrolling keys work
// again.
void TF_Preview::zoomChosen(int index) {
    if (index == PageWidth)
        ppViewer1->fitToWidth();
    else if (index == WholePage)
        ppViewer1->fitInView();
    else if (index == NormalSize)
        ppViewer1->setZoomFactor(1.0);
    else if (index >= FirstPercentage && index < FirstPercentage + int(std::size(kZoomPercentages)))
        ppViewer1->setZoomFactor(kZoomPercentages[index - FirstPercentage] / 100.0);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Only the first focus after a show produces the report; coming back from the zoom
            // list or a dialog does not repeat it. Focus events are not consumed, so the field
            // still does its own focus handling.
            if (!Executed)
                shell::guarded(this, [this] { produceReport(); });
            break;
        case QEvent::FocusOut:
            shell::guarded(this, [this] { goToFieldPage(); });
            break;
        case QEvent::KeyPress: {
            // Stays false unless pageFieldKey completes, in which case its answer decides whether
            // the field gets the key.
            bool consumed = false;
            shell::guarded(this, [&] { consumed = pageFieldKey(static_cast<QKeyEvent*>(event)); });
            return consumed;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Arrow, Home and End keys move the pages rather than the cursor in the field. Digits and other
// keys return false and reach the edit, which filters them.
bool TF_Preview::pageFieldKey(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    QScrollBar* vertical = view()->verticalScrollBar();
    QScrollBar* horizontal = view()->horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        goToFieldPage();
        // The whole number is selected so that the next digits typed replace it.
        NumEdit1->selectAll();
        return true;
    case Qt::Key_PageUp:
        scrollPageUp();
        return true;
    case Qt::Key_PageDown:
        scrollPageDown();
        return true;
    case Qt::Key_Home:
        if (control)
            goToPage(1);
        else
            scrollToCurrentPageTop();
        return true;
    case Qt::Key_End:
        if (control)
            goToPage(ppViewer1->pageCount());
        else
            scrollToCurrentPageBottom();
        return true;
    case Qt::Key_Up:
        vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Left:
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    default:
        return false;
    }
}

QGraphicsView* TF_Preview::view() const {
    // The viewer scrolls its pages in a graphics view of its own, one item per page.
    return ppViewer1->findChild<QGraphicsView*>();
}

// A null rectangle means there is no current page to measure, as before the report is produced.
// Otherwise the edges are relative to the visible area: a top of -300 lies 300 pixels above it.
QRectF TF_Preview::currentPageInViewport() const {
    QGraphicsView* pagesView = view();
    QList<QGraphicsItem*> pages = pagesView->scene()->items();
    const int page = ppViewer1->currentPage();
    if (page < 1 || page > pages.size())
        return QRectF();
    // The scene does not list its items in page order, so they are sorted from top to bottom and,
    // within a row, from left to right. Page n is then at index n - 1.
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        const QRectF first = a->sceneBoundingRect();
        const QRectF second = b->sceneBoundingRect();
        return first.top() != second.top() ? first.top() < second.top() : first.left() < second.left();
    });
    return pagesView->mapFromScene(pages.at(page - 1)->sceneBoundingRect()).boundingRect();
}

// Scrolls within the page until its bottom is visible, then moves on. With a viewport 600 high, a
// page bottom at 900 and steps of 20, the presses move 200, then the remaining 100, and the third
// goes to the next page.
void TF_Preview::scrollPageDown() {
    QScrollBar* vertical = view()->verticalScrollBar();
    const QRectF page = currentPageInViewport();
    const double bottomBeyondView = page.bottom() - view()->viewport()->height();
    if (page.isNull() || bottomBeyondView <= 0 || vertical->value() == vertical->maximum()) {
        goToPage(ppViewer1->currentPage() + 1);
        return;
    }
    vertical->setValue(vertical->value() +
                       int(std::min<double>(kPageScrollSteps * vertical->singleStep(), bottomBeyondView)));
}

// The mirror of scrollPageDown: a top at -150 moves 150 at most, and once the top is visible the
// previous page is shown from its bottom, so reading continues upwards.
void TF_Preview::scrollPageUp() {
    QScrollBar* vertical = view()->verticalScrollBar();
    const QRectF page = currentPageInViewport();
    if (page.isNull() || page.top() >= 0 || vertical->value() == vertical->minimum()) {
        const int previous = ppViewer1->currentPage() - 1;
        // Without this return a press at the top of page 1 would jump to the bottom of that page.
        if (previous < 1)
            return;
        goToPage(previous);
        scrollToCurrentPageBottom();
        return;
    }
    vertical->setValue(vertical->value() -
                       int(std::min<double>(kPageScrollSteps * vertical->singleStep(), -page.top())));
}

// The page's top is its distance from the view's top edge: at scroll value 500 a top of -150 gives
// 350. The scroll bar limits the result to its range.
void TF_Preview::scrollToCurrentPageTop() {
    const QRectF page = currentPageInViewport();
    if (!page.isNull())
        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->value() + int(page.top()));
}

// Brings the page's bottom edge to the view's bottom edge. A bottom at 900 in a view 600 high
// scrolls down by 300; a bottom at 400 gives -200 and scrolls up.
void TF_Preview::scrollToCurrentPageBottom() {
    const QRectF page = currentPageInViewport();
    if (!page.isNull())
        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->value() +
                                              int(page.bottom() - view()->viewport()->height()));
}

} // namespace dialogs
