// The report preview window, run modally as the station runs it: the report produced when the page
// field takes the focus, page navigation by buttons, page field and keys, zoom, shortcuts, printing.
#include "../common/pdf_pages.h"
#include "common/paged_report.h"
#include "dialogs/num_edit.h"
#include "dialogs/report_preview.h"
#include "modal_answer.h"

#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

using dialogs::TF_Preview;

namespace {

// Each row has two lines, so a moderate number of rows fills several pages; 60 rows are checked
// below to give at least three.
report::Definition errorTable(int rowCount) {
    report::Definition definition;
    definition.title = QStringLiteral("Tabela de Erros");
    definition.columns = {{QStringLiteral("Código"), 0.3}, {QStringLiteral("Descrição"), 0.7}};
    for (int row = 0; row < rowCount; ++row)
        definition.rows.append(
            {QString::number(row + 1), QStringLiteral("Erro %1\nsegunda linha").arg(row + 1)});
    definition.printedAt = QDateTime(QDate(2026, 12, 15), QTime(6, 30));
    return definition;
}

// The page count depends on the fonts of the machine, so it is taken from the report itself and
// not written into the tests as a number.
int pagesOf(const report::PagedReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    report.setUpPrinter(printer);
    return report.pageCount(printer);
}

// QPrintPreviewWidget offers no access to its scroll bar, so the graphics view inside it is looked
// up as a child.
QScrollBar* verticalScroll(TF_Preview& preview) {
    return preview.ppViewer1->findChild<QGraphicsView*>()->verticalScrollBar();
}

// Runs the preview modally on the report; `check` acts on it once the report is on screen and the
// window is closed after it. Returns what Execute returned.
int runPreview(TF_Preview& preview, const report::PagedReport& report, const std::function<void()>& check) {
    // Stays false if one of the waits below fails, because a failed QVERIFY or QTRY_VERIFY returns
    // from the lambda only and not from runPreview.
    bool checked = false;
    // Must be set up before Execute, which returns only when the window has closed.
    ModalAnswer answer([&](QWidget* window) {
        if (window != &preview)
            return;
        QTRY_VERIFY(preview.Executed);
        QTRY_VERIFY(preview.ppViewer1->pageCount() > 0);
        // Keys and shortcuts need the window active, which the platform reports in its own time.
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QTRY_VERIFY(preview.NumEdit1->hasFocus());
        // A failed comparison inside check returns from check alone, so the window is still closed
        // afterwards and Execute can return.
        check();
        checked = true;
        preview.close();
    });
    const int result = preview.Execute(report);
    if (!checked)
        qWarning("the preview closed before its checks ran to the end");
    return result;
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void producesTheReportWhenThePageFieldTakesTheFocus() {
        const report::PagedReport report(errorTable(60));
        const int pages = pagesOf(report);
        // The navigation cases go to page 3 of the same 60-row report, so they need at least this
        // many pages.
        QVERIFY(pages >= 3);
        // Declared after the report and so destroyed before it; the preview does not outlive the
        // report it shows.
        TF_Preview preview;
        QVERIFY(!preview.Executed);
        runPreview(preview, report, [&] {
            QCOMPARE(preview.windowTitle(), QStringLiteral("Visualização"));
            QVERIFY(preview.windowState() & Qt::WindowMaximized);
            QVERIFY(preview.NumEdit1->hasFocus());
            QCOMPARE(preview.ppViewer1->pageCount(), pages);
            QCOMPARE(preview.ppViewer1->currentPage(), 1);
            QCOMPARE(preview.NumEdit1->Value(), 1.0);
            QCOMPARE(preview.L_Status->text(), QStringLiteral("Página 1 de %1").arg(pages));
            // One zoom list, in the tool bar, with the window's menu rather than its own.
            QCOMPARE(preview.findChildren<QComboBox*>().size(), 1);
            QVERIFY(preview.ToolBar1->isAncestorOf(preview.AdrockComboBox1));
            QCOMPARE(preview.AdrockComboBox1->contextMenuPolicy(), Qt::NoContextMenu);
            QCOMPARE(preview.AdrockComboBox1->objectName(), QStringLiteral("AdrockComboBox1"));
            QCOMPARE(preview.AdrockComboBox1->count(), 9);
            QCOMPARE(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
            // The list's text and the viewer's mode are separate state, so both are checked to
            // agree at the start.
            QCOMPARE(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);
        });
    }

    // The steps are words that navigates() turns into clicks and keys, in order. A word it does
    // not know does nothing, so a new one needs a branch there.
    void navigates_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("page"); // 0: the last page
        QTest::newRow("next") << QStringList{"next"} << 2;
        QTest::newRow("next, next, prior") << QStringList{"next", "next", "prior"} << 2;
        QTest::newRow("last") << QStringList{"last"} << 0;
        QTest::newRow("last, first") << QStringList{"last", "first"} << 1;
        QTest::newRow("prior on the first page stays") << QStringList{"prior"} << 1;
        QTest::newRow("next on the last page stays") << QStringList{"last", "next"} << 0;
        QTest::newRow("go to page 3") << QStringList{"type 3"} << 3;
        // Moving to page 2 first tells a refused number from a jump to the first or last page. It
        // relies on the report having fewer than 99 pages.
        QTest::newRow("go beyond the last page stays") << QStringList{"next", "type 99"} << 2;
        QTest::newRow("go to page 0 stays") << QStringList{"next", "type 0"} << 2;
        QTest::newRow("Ctrl+End") << QStringList{"ctrl+end"} << 0;
        QTest::newRow("Ctrl+End, Ctrl+Home") << QStringList{"ctrl+end", "ctrl+home"} << 1;
    }
    void navigates() {
        QFETCH(QStringList, steps);
        QFETCH(int, page);
        const report::PagedReport report(errorTable(60));
        const int pages = pagesOf(report);
        const int expected = page == 0 ? pages : page;
        TF_Preview preview;
        runPreview(preview, report, [&] {
            for (const QString& step : steps) {
                // click() does nothing on a disabled button, so the cases that stay pass whether
                // the window disables the button or ignores the click.
                if (step == "next")
                    preview.SpeedButton5->click();
                else if (step == "prior")
                    preview.SpeedButton4->click();
                else if (step == "first")
                    preview.SpeedButton3->click();
                else if (step == "last")
                    preview.SpeedButton6->click();
                else if (step == "ctrl+end")
                    QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
                else if (step == "ctrl+home")
                    QTest::keyClick(preview.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
                else if (step.startsWith("type ")) {
                    // Selecting the old number makes the typed digits replace it instead of being
                    // added to it. mid(5) cuts off the word and its space, so "type 99" types 99.
                    preview.NumEdit1->selectAll();
                    QTest::keyClicks(preview.NumEdit1, step.mid(5));
                    QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
                }
            }
            QCOMPARE(preview.ppViewer1->currentPage(), expected);
            // After a refused number the field must show the current page again: "next, type 99"
            // ends with 2 in it, not 99.
            QCOMPARE(preview.NumEdit1->Value(), double(expected));
            QCOMPARE(preview.L_Status->text(), QStringLiteral("Página %1 de %2").arg(expected).arg(pages));
        });
    }

    void pageKeysScrollWithinAPageThenTurnIt() {
        const report::PagedReport report(errorTable(60));
        const int pages = pagesOf(report);
        TF_Preview preview;
        runPreview(preview, report, [&] {
            QScrollBar* scroll = verticalScroll(preview);
            // At page width a Letter page is taller than the window: Page Down scrolls before turning.
            const int start = scroll->value();
            QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
            QVERIFY(scroll->value() > start);
            QCOMPARE(preview.ppViewer1->currentPage(), 1);
            // The limit of 100 presses ends the loop if the page never turns; the comparison after
            // it then fails.
            for (int presses = 0; presses < 100 && preview.ppViewer1->currentPage() == 1; ++presses)
                QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
            QCOMPARE(preview.ppViewer1->currentPage(), 2);
            QCOMPARE(preview.NumEdit1->Value(), 2.0);

            // Page Up at the top of page 2 shows page 1 from its bottom.
            QTest::keyClick(preview.NumEdit1, Qt::Key_Home);
            // The scroll bar runs over the whole report and not over one page; otherwise the top
            // of page 2 would be its minimum and page 1 could not have a lower value.
            const int topOfPage2 = scroll->value();
            QTest::keyClick(preview.NumEdit1, Qt::Key_PageUp);
            QCOMPARE(preview.ppViewer1->currentPage(), 1);
            QVERIFY(scroll->value() < topOfPage2);
            // End goes to the bottom of the current page, not of the report, and leaves room above
            // for the Up key to move a full step.
            QTest::keyClick(preview.NumEdit1, Qt::Key_End);
            QCOMPARE(preview.ppViewer1->currentPage(), 1);

            // Up and Down move one step.
            const int before = scroll->value();
            QTest::keyClick(preview.NumEdit1, Qt::Key_Up);
            QCOMPARE(scroll->value(), before - scroll->singleStep());
            QTest::keyClick(preview.NumEdit1, Qt::Key_Down);
            QCOMPARE(scroll->value(), before);

            // Page Down on the last page, scrolled to its bottom, stays there.
            QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
            // Ctrl+End picks the last page and End its bottom, from where there is nothing left to
            // scroll or turn to.
            QTest::keyClick(preview.NumEdit1, Qt::Key_End);
            const int bottom = scroll->value();
            QTest::keyClick(preview.NumEdit1, Qt::Key_PageDown);
            QCOMPARE(preview.ppViewer1->currentPage(), pages);
            QCOMPARE(scroll->value(), bottom);
        });
    }

    // The mode is passed and compared as int. A factor of 0 means no check, because in the fit
    // modes the viewer works out the factor from the window size.
    void zoomListSetsTheViewerZoom_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("factor"); // for a custom zoom
        QTest::newRow("whole page") << "Página Inteira" << int(QPrintPreviewWidget::FitInView) << 0.0;
        QTest::newRow("page width") << "Largura da Página" << int(QPrintPreviewWidget::FitToWidth) << 0.0;
        QTest::newRow("normal size") << "Tamanho Normal" << int(QPrintPreviewWidget::CustomZoom) << 1.0;
        QTest::newRow("10%") << "10%" << int(QPrintPreviewWidget::CustomZoom) << 0.1;
        QTest::newRow("150%") << "150%" << int(QPrintPreviewWidget::CustomZoom) << 1.5;
    }
    void zoomListSetsTheViewerZoom() {
        QFETCH(QString, item);
        QFETCH(int, mode);
        QFETCH(double, factor);
        const report::PagedReport report(errorTable(10));
        TF_Preview preview;
        runPreview(preview, report, [&] {
            // Ctrl+Z from the page field reaches the window's "Zoom" item, which focuses the list.
            QTest::keyClick(preview.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(preview.AdrockComboBox1->hasFocus());
            // The choice as the list reports a user's pick.
            const int index = preview.AdrockComboBox1->findText(item);
            QVERIFY(index >= 0);
            // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
            // signal is sent by hand. The index is set first so that a handler reading the current
            // item finds the new one.
            preview.AdrockComboBox1->setCurrentIndex(index);
            emit preview.AdrockComboBox1->activated(index);
            QCOMPARE(int(preview.ppViewer1->zoomMode()), mode);
            // The tolerance allows for rounding, as 0.1 has no exact binary value.
            if (factor > 0)
                QVERIFY(qAbs(preview.ppViewer1->zoomFactor() - factor) < 1e-9);
            QVERIFY(preview.NumEdit1->hasFocus());
        });
    }

    void shortcutsOfTheWindow() {
        const report::PagedReport report(errorTable(10));
        TF_Preview preview;
        // runPreview is not used here: it closes the window itself, while this test has to see
        // Escape do it.
        ModalAnswer answer([&](QWidget*) {
            QTRY_VERIFY(preview.Executed);
            // The page field has the focus at first, so it is moved to the list; otherwise the
            // check after Ctrl+G would prove nothing.
            preview.AdrockComboBox1->setFocus();
            QTRY_VERIFY(preview.AdrockComboBox1->hasFocus());
            QTest::keyClick(preview.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(preview.NumEdit1->hasFocus());
            QTest::keyClick(preview.NumEdit1, Qt::Key_Escape);
        });
        QCOMPARE(preview.Execute(report), int(QDialog::Rejected));
        QVERIFY(answer.seen());
        QVERIFY(!preview.isVisible());
    }

    void printsEveryPage() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const report::PagedReport report(errorTable(60));
        const int pages = pagesOf(report);
        const QString fileName = folder.filePath(QStringLiteral("printed.pdf"));
        TF_Preview preview;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        QVERIFY(!preview.printTo(&printer)); // no report bound yet
        runPreview(preview, report, [&] {
            // The printer is set up by the same report that gave the page count, so the printed
            // file can be compared with it.
            report.setUpPrinter(printer);
            QVERIFY(preview.printTo(&printer));
        });
        QCOMPARE(pdfPageCount(fileName), pages);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_report_preview.moc"
