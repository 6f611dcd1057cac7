#pragma once
// The report preview window: a paged report on screen with page navigation, zoom and printing. The
// caller owns the report; each use creates a window, runs Execute once and releases it.

#include <QDialog>
#include <QPrinter>

class QAction;
class QComboBox;
class QFrame;
class QGraphicsView;
class QKeyEvent;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QToolButton;

namespace report {
class PagedReport;
}

namespace dialogs {

class TNumEdit;

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);

    // Binds the report to the viewer and shows the window modally, maximised.
    int Execute(const report::PagedReport& report);

    // Prints the bound report on a printer already set up (the print dialog's choice, or a PDF).
    // False when there is no report or the printer could not be started.
    bool printTo(QPrinter* printer);

    QPrintPreviewWidget* ppViewer1;
    QFrame* ToolBar1; // a strip that never folds its controls away, unlike QToolBar
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* SpeedButton3; // first page
    QToolButton* SpeedButton4; // prior page
    QToolButton* SpeedButton5; // next page
    QToolButton* SpeedButton6; // last page
    QLabel* L_Paginacao;
    TNumEdit* NumEdit1;
    QLabel* L_Zoom;
    QComboBox* AdrockComboBox1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* IrParaPagina1;
    QAction* Zoom1;
    QAction* Sair1;

    // The report has been produced since the window was shown.
    bool Executed = false;

public slots:
    void B_SairClick();
    void B_ImprimeClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslateUi();
    void produceReport();
    void paintRequested(QPrinter* printer);
    void viewerChanged();
    void goToPage(int page);
    void goToFieldPage();
    void zoomChosen(int index);
    // The keys of the page field that move the viewer; true when the key was one of them.
    bool pageFieldKey(QKeyEvent* event);

    // The viewer's scroll area, and the current page's extent in its viewport's coordinates.
    QGraphicsView* view() const;
    QRectF currentPageInViewport() const;
    void scrollPageDown();
    void scrollPageUp();
    void scrollToCurrentPageTop();
    void scrollToCurrentPageBottom();

    QPrinter m_viewerPrinter{QPrinter::HighResolution};
    const report::PagedReport* m_report = nullptr;
};

} // namespace dialogs
