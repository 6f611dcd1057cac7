#pragma once
// A small paged tabular report: a header with logo and title, the column titles repeated on every
// page, the rows, and a footer with the print date-time and "page n of m". It paints on any printer
// (paper, PDF, or the preview widget's printer) and knows nothing of where its rows come from.

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPrinter;

namespace report {

struct Column {
    QString title;
    double widthFraction; // share of the page width; the shares are taken relative to their sum
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct Definition {
    QString title;           // header title
    QImage logo;             // header logo; null = none
    QList<Column> columns;   // column titles under the header, repeated on every page
    QList<QStringList> rows; // one text per column; a text may hold several lines ("\n") and wraps
    QPageSize pageSize{QPageSize::Letter};
    QDateTime printedAt; // shown in the footer with "page n of m"; invalid = not shown

    // Optional parts; left empty, the report keeps its plain header and footer.
    QStringList headerNotes;  // italic lines under the title (a company, a period)
    QString footerNote;       // footer text on the left; the print date then stands in the middle
    QString printedAtCaption; // "%1" is the print date; empty = "Impresso em %1"
    QString printedAtPattern; // Qt date-time pattern; empty = "dd/MM/yyyy hh:mm:ss"
    QString pageCaption;      // "%1" page, "%2" page count; empty = "Página %1 de %2"
    double bodyPointSize = 9; // the rows' text
};

class PagedReport {
public:
    explicit PagedReport(Definition definition);

    const Definition& definition() const;

    // Pagination for the device's page and resolution. A row is never split across pages; a row
    // taller than a page gets a page of its own and is clipped to it. An empty report has one page.
    int pageCount(QPagedPaintDevice& device) const;
    // The index of the first row of each page (the first page starts at 0, also when empty).
    QList<int> pageFirstRows(QPagedPaintDevice& device) const;

    // The definition's paper and the report's margins, for a printer about to print it.
    void setUpPrinter(QPrinter& printer) const;

    // Paints every page, or only those of the printer's page ranges when it has any; the footer
    // always counts the whole report. False when the printer could not be started.
    bool paint(QPrinter* printer) const;
    // A PDF on the definition's paper. False when the file cannot be written.
    bool writePdf(const QString& fileName) const;

private:
    Definition m_definition;
};

} // namespace report
