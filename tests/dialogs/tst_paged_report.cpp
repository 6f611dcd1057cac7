// The paged report: pagination on Letter paper (rows whole on a page, tall rows alone, the empty
// report's one page) and the pages it writes to PDF.
#include "../common/pdf_pages.h"
#include "common/paged_report.h"

#include <QApplication>
#include <QFile>
#include <QPageRanges>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using report::Definition;
using report::PagedReport;

namespace {

// Rows of one short line each take the same height, so a page's capacity can be counted in rows.
QList<QStringList> singleLineRows(int count) {
    QList<QStringList> rows;
    for (int row = 0; row < count; ++row)
        rows.append({QString::number(row + 1), QStringLiteral("Erro de leitura %1").arg(row + 1)});
    return rows;
}

QStringList rowOfLines(int lines) {
    QStringList texts;
    for (int line = 0; line < lines; ++line)
        texts.append(QStringLiteral("linha %1").arg(line + 1));
    return {QStringLiteral("9"), texts.join(QLatin1Char('\n'))};
}

// Title, logo and columns are the same for every case, so the row capacity that initTestCase
// measures holds for the other reports too.
Definition definitionOf(QList<QStringList> rows) {
    Definition definition;
    definition.title = QStringLiteral("Tabela de Erros");
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    definition.logo = logo;
    definition.columns = {{QStringLiteral("Código"), 0.25, Qt::AlignRight},
                          {QStringLiteral("Descrição"), 0.75, Qt::AlignLeft}};
    definition.rows = std::move(rows);
    definition.printedAt = QDateTime(QDate(2026, 12, 15), QTime(6, 30, 5));
    return definition;
}

} // namespace

class TestPagedReport : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Stays 0 until initTestCase has run; QtTest calls the _data functions after it, so they can
    // build their cases on the measured number.
    int m_rowsPerPage = 0; // single-line rows that fill a Letter page

    // Returns the index of the first row of each page. An empty list means that pageCount and
    // pageFirstRows disagree; it matches no case, since each expected list starts with 0.
    QList<int> firstRowsOnLetter(const QList<QStringList>& rows) {
        const PagedReport report(definitionOf(rows));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        report.setUpPrinter(printer);
        const QList<int> firstRows = report.pageFirstRows(printer);
        if (report.pageCount(printer) != firstRows.size())
            return {};
        return firstRows;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        // How many short rows a page holds depends on the fonts at hand; the cases below are built on it.
        for (int rows = 1; rows < 500 && m_rowsPerPage == 0; ++rows) {
            // The first count that spills onto a second page is one more than a page holds: if 41
            // rows give two pages, the capacity is 40. A value above 0 also ends the loop.
            if (firstRowsOnLetter(singleLineRows(rows)).size() == 2)
                m_rowsPerPage = rows - 1;
        }
        // Still 0 here if no count below 500 gave two pages. A failure in initTestCase keeps
        // QtTest from running the cases that depend on the number.
        QVERIFY2(m_rowsPerPage > 20, "a Letter page holds a few dozen short rows");
    }

    void paginatesWholeRows_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("firstRows");
        const int perPage = m_rowsPerPage;
        QTest::newRow("empty report: one page") << QList<QStringList>() << QList<int>{0};
        QTest::newRow("a full page") << singleLineRows(perPage) << QList<int>{0};
        QTest::newRow("one row more") << singleLineRows(perPage + 1) << QList<int>{0, perPage};
        // With 40 rows to a page, 121 rows start pages at rows 0, 40, 80 and 120.
        QTest::newRow("three pages and a row")
            << singleLineRows(3 * perPage + 1) << QList<int>{0, perPage, 2 * perPage, 3 * perPage};

        // One short row would still fit after these but six lines do not, so the tall row, at
        // index perPage - 1, opens page 2.
        QList<QStringList> tallAtTheEnd = singleLineRows(perPage - 1);
        tallAtTheEnd.append(rowOfLines(6));
        QTest::newRow("a tall row that does not fit moves whole")
            << tallAtTheEnd << QList<int>{0, perPage - 1};

        // The tall row has a single entry although it has lines for three pages, and the short row
        // after it starts a new page.
        QList<QStringList> tallerThanAPage = singleLineRows(1);
        tallerThanAPage.append(rowOfLines(3 * perPage));
        tallerThanAPage.append(singleLineRows(1));
        QTest::newRow("a row taller than a page stands alone") << tallerThanAPage << QList<int>{0, 1, 2};

        // Without spaces there is no word boundary to wrap at. Were the text counted as one line,
        // it would fit in the last free place and the result would be {0}.
        QList<QStringList> unbroken = singleLineRows(perPage - 1);
        unbroken.append({QStringLiteral("1"), QString(3000, QLatin1Char('X'))});
        QTest::newRow("an unbroken text wraps and takes its lines") << unbroken << QList<int>{0, perPage - 1};
    }

    void paginatesWholeRows() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, firstRows);
        QCOMPARE(firstRowsOnLetter(rows), firstRows);
    }

    // A pages value of 0 means that paint() must return false; the file is then not opened.
    void writesPdfPages_data() {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("pageRange"); // empty: the whole report through writePdf()
        QTest::addColumn<int>("pages");
        QTest::newRow("empty report") << 0 << QString() << 1;
        QTest::newRow("four pages") << 3 * m_rowsPerPage + 1 << QString() << 4;
        QTest::newRow("pages 2 to 3 of four") << 3 * m_rowsPerPage + 1 << QStringLiteral("2-3") << 2;
        QTest::newRow("a range past the end") << m_rowsPerPage << QStringLiteral("1-9") << 1;
        QTest::newRow("a range outside the report: nothing, and a failure")
            << m_rowsPerPage << QStringLiteral("5-9") << 0;
    }

    void writesPdfPages() {
        QFETCH(int, rowCount);
        QFETCH(QString, pageRange);
        QFETCH(int, pages);
        const PagedReport report(definitionOf(singleLineRows(rowCount)));
        const QString fileName = m_folder.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        if (pageRange.isEmpty()) {
            QVERIFY(report.writePdf(fileName));
        } else {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(fileName);
            report.setUpPrinter(printer);
            printer.setPageRanges(QPageRanges::fromString(pageRange));
            QCOMPARE(report.paint(&printer), pages > 0);
        }
        if (pages > 0)
            QCOMPARE(pdfPageCount(fileName), pages);
    }

    void refusesAPdfItCannotWrite() {
        const PagedReport report(definitionOf(singleLineRows(3)));
        const QString fileName = m_folder.filePath(QStringLiteral("no-such-folder/report.pdf"));
        // Has to come before the call that warns. The test also fails if the message never
        // appears, so writePdf must get as far as opening the painter.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        QVERIFY(!report.writePdf(fileName));
        QVERIFY(!QFile::exists(fileName));
    }
};

QTEST_MAIN(TestPagedReport)
#include "tst_paged_report.moc"
