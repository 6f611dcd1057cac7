/*
 * Lays a table of text rows out on the pages of a printer or PDF and paints them, with a header,
 * column titles and a footer repeated on each page. Measuring and painting are kept apart:
 * building a Layout settles column boxes, band positions, row heights and page breaks for one
 * device, and the paint methods then read those stored results. Page counts and breaks come from
 * the same Layout class as the painting, so they agree when the device has the same resolution,
 * page size and margins. A caller's own printer goes through setUpPrinter() first, then paint();
 * writePdf() does both itself.
 */
#include "common/paged_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace report {

namespace {

constexpr double kMarginMm = 10.0;
// Applied on all four sides of a cell, so the text gets the column width less twice this, and a
// row is taller than its text by twice this.
constexpr double kCellPaddingMm = 1.0;
// Left free below the header and above the footer; the horizontal rules there are drawn through
// the middle of it.
constexpr double kBandGapMm = 2.0;
constexpr double kLogoHeightMm = 15.0;
constexpr double kLogoMaxWidthShare = 0.3;

QFont reportFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Lays a text out in a box of the given width, wrapping at word boundaries (or anywhere when a word is
// wider than the box), one line per "\n". Returns the height the text takes.
double layOutText(QTextLayout& layout, double width, Qt::Alignment alignment) {
    // A text option takes a horizontal alignment, so vertical flags in a column's alignment are
    // masked off.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the height is read: it decides how much text the line
        // takes, and where the next one starts.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// QTextLayout does not break lines at "\n", only at the Unicode line separator. "\r\n" is replaced
// first, so that "a\r\nb" gives two lines and leaves no stray "\r" behind.
QString withLineSeparators(QString text) {
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Where everything stands on a page of one device, in its pixels, and which rows go on which page.
class Layout {
public:
    // The page rectangle starts at 0,0 and covers the device's drawing area, which on a printer
    // lies inside the margins, so these must be set beforehand. Millimetres become pixels through
    // the resolution: at 600 dpi one millimetre is 600 / 25.4, about 23.6 pixels.
    Layout(const Definition& definition, QPaintDevice* device)
        : m_definition(definition), m_device(device), m_pixelsPerMm(device->logicalDpiY() / 25.4),
          m_page(0, 0, device->width(), device->height()), m_titleFont(reportFont(14, true)),
          m_headingFont(reportFont(9, true)), m_bodyFont(reportFont(definition.bodyPointSize, false)),
          m_noteFont(reportFont(9, false)), m_footerFont(reportFont(8, false)) {
        m_noteFont.setItalic(true);
        // The order matters: placeBands() measures the column titles in the boxes made here, and
        // paginate() needs both those boxes and the body limits.
        placeColumns();
        placeBands();
        paginate();
    }

    int pageCount() const { return int(m_pageFirstRows.size()); }
    const QList<int>& pageFirstRows() const { return m_pageFirstRows; }

    void paintPage(QPainter& painter, int pageIndex) const {
        painter.save();
        paintHeader(painter);
        paintRows(painter, pageIndex);
        paintFooter(painter, pageIndex);
        painter.restore();
    }

private:
    double mm(double millimetres) const { return millimetres * m_pixelsPerMm; }
    double padding() const { return mm(kCellPaddingMm); }

    // Width fractions are weights and need not add up to 1: 1, 1 and 2 give 25%, 25% and 50% of
    // the page. Negative ones count as zero, and when nothing positive is left the columns share
    // the width equally.
    void placeColumns() {
        const auto& columns = m_definition.columns;
        double total = 0;
        for (const Column& column : columns)
            total += std::max(0.0, column.widthFraction);
        double left = m_page.left();
        for (const Column& column : columns) {
            const double share =
                total > 0 ? std::max(0.0, column.widthFraction) / total : 1.0 / double(columns.size());
            const double width = m_page.width() * share;
            m_columnBoxes.append(QRectF(left, 0, width, 0));
            left += width;
        }
    }

    double textHeight(const QString& text, const QFont& font, double width) const {
        QTextLayout layout(withLineSeparators(text), font, m_device);
        return layOutText(layout, width, Qt::AlignLeft);
    }

    // Height of a line of cells (column titles or a row), padding included.
    double cellsHeight(const QStringList& texts, const QFont& font) const {
        // Starts from the height of one empty line, so a row whose cells are all empty still takes
        // up space.
        double tallest = textHeight(QString(), font, m_page.width());
        for (int column = 0; column < m_columnBoxes.size(); ++column) {
            // A row may be shorter than the column list: the missing cells count as empty. Cells
            // beyond the last column are ignored, here and in paintCells() alike.
            const QString text = column < texts.size() ? texts.at(column) : QString();
            tallest =
                std::max(tallest, textHeight(text, font, m_columnBoxes.at(column).width() - 2 * padding()));
        }
        return tallest + 2 * padding();
    }

    void placeBands() {
        // Stays invalid without a logo: its height of -1 then loses the comparison for the header
        // height, and paintHeader() draws no image.
        m_logoSize = QSizeF();
        if (!m_definition.logo.isNull()) {
            const QSizeF natural = m_definition.logo.size();
            // Fits the logo into its box, enlarging a small one too. On a page 190 mm wide the box
            // is 57 x 15 mm, and a 200 x 100 image becomes 30 x 15 mm.
            m_logoSize = natural.scaled(QSizeF(m_page.width() * kLogoMaxWidthShare, mm(kLogoHeightMm)),
                                        Qt::KeepAspectRatio);
        }
        const double titleHeight = textHeight(m_definition.title, m_titleFont, m_page.width());
        m_notesHeight =
            m_definition.headerNotes.isEmpty()
                ? 0
                : textHeight(m_definition.headerNotes.join(QLatin1Char('\n')), m_noteFont, m_page.width());
        m_headerHeight = std::max(titleHeight + m_notesHeight, m_logoSize.height());

        QStringList titles;
        for (const Column& column : m_definition.columns)
            titles.append(column.title);
        m_headingTop = m_page.top() + m_headerHeight + mm(kBandGapMm);
        m_headingHeight = m_definition.columns.isEmpty() ? 0 : cellsHeight(titles, m_headingFont);

        // Measured on a single digit: the footer has room for one line, whatever its texts hold.
        m_footerHeight = textHeight(QStringLiteral("0"), m_footerFont, m_page.width()) + mm(kBandGapMm);
        m_bodyTop = m_headingTop + m_headingHeight;
        m_bodyBottom = m_page.bottom() - m_footerHeight;
    }

    void paginate() {
        // One value serves all pages, because header and footer take the same height on each.
        const double room = m_bodyBottom - m_bodyTop;
        // Row 0 opens the first page even when there are no rows, so an empty report still has one
        // page.
        m_pageFirstRows = {0};
        double used = 0;
        // With room for 100 and three rows of 40, the third would reach 120, so it opens page two
        // and the first rows are 0 and 2. The test on the used height keeps an oversized first row
        // from leaving an empty page before it.
        for (int row = 0; row < m_definition.rows.size(); ++row) {
            const double height = cellsHeight(m_definition.rows.at(row), m_bodyFont);
            m_rowHeights.append(height);
            // A row that does not fit starts a page; one taller than a page stands alone on it.
            if (used > 0 && used + height > room) {
                m_pageFirstRows.append(row);
                used = 0;
            }
            used += height;
        }
    }

    // Breaks lines with the same font, device and inner width as cellsHeight(); if the two
    // differed, text would outgrow the height reserved for it. The text takes the painter's
    // current pen colour.
    void paintCells(QPainter& painter, const QStringList& texts, const QFont& font, double top) const {
        painter.setFont(font);
        for (int column = 0; column < m_columnBoxes.size(); ++column) {
            const QString text = column < texts.size() ? texts.at(column) : QString();
            if (text.isEmpty())
                continue;
            const QRectF box = m_columnBoxes.at(column);
            QTextLayout layout(withLineSeparators(text), font, m_device);
            layOutText(layout, box.width() - 2 * padding(), m_definition.columns.at(column).alignment);
            layout.draw(&painter, QPointF(box.left() + padding(), top + padding()));
        }
    }

    void paintHeader(QPainter& painter) const {
        if (!m_logoSize.isEmpty())
            painter.drawImage(QRectF(m_page.topLeft(), m_logoSize), m_definition.logo);
        painter.setFont(m_titleFont);
        // The title is centred in what the notes leave of the header. With a 15 mm logo and 4 mm
        // of notes, it gets the upper 11 mm.
        painter.drawText(QRectF(m_page.left(), m_page.top(), m_page.width(), m_headerHeight - m_notesHeight),
                         Qt::AlignCenter | Qt::TextWordWrap, m_definition.title);
        if (m_notesHeight > 0) {
            painter.setFont(m_noteFont);
            painter.drawText(QRectF(m_page.left() + m_logoSize.width(),
                                    m_page.top() + m_headerHeight - m_notesHeight,
                                    m_page.width() - m_logoSize.width(), m_notesHeight),
                             Qt::AlignLeft | Qt::AlignTop, m_definition.headerNotes.join(QLatin1Char('\n')));
        }
        painter.setPen(QPen(Qt::black, mm(0.3)));
        const double ruleY = m_headingTop - mm(kBandGapMm) / 2;
        painter.drawLine(QPointF(m_page.left(), ruleY), QPointF(m_page.right(), ruleY));
        if (m_headingHeight <= 0)
            return;
        // Filled before the titles are painted, or the grey would cover them.
        painter.fillRect(QRectF(m_page.left(), m_headingTop, m_page.width(), m_headingHeight),
                         QColor(225, 225, 225));
        QStringList titles;
        for (const Column& column : m_definition.columns)
            titles.append(column.title);
        paintCells(painter, titles, m_headingFont, m_headingTop);
        painter.drawLine(QPointF(m_page.left(), m_bodyTop), QPointF(m_page.right(), m_bodyTop));
    }

    void paintRows(QPainter& painter, int pageIndex) const {
        const int first = m_pageFirstRows.at(pageIndex);
        const int end = pageIndex + 1 < m_pageFirstRows.size() ? m_pageFirstRows.at(pageIndex + 1)
                                                               : int(m_definition.rows.size());
        painter.save();
        // Cuts a row taller than the body at its lower edge, so that it does not run into the
        // footer.
        painter.setClipRect(QRectF(m_page.left(), m_bodyTop, m_page.width(), m_bodyBottom - m_bodyTop));
        painter.setPen(QPen(Qt::black, 0));
        const QPen rule(QColor(190, 190, 190), mm(0.1));
        double top = m_bodyTop;
        for (int row = first; row < end; ++row) {
            paintCells(painter, m_definition.rows.at(row), m_bodyFont, top);
            top += m_rowHeights.at(row);
            // The grey pen is confined to the rule; otherwise the next row's text would be painted
            // in grey.
            painter.save();
            painter.setPen(rule);
            painter.drawLine(QPointF(m_page.left(), top), QPointF(m_page.right(), top));
            painter.restore();
        }
        painter.restore();
    }

    void paintFooter(QPainter& painter, int pageIndex) const {
        const double ruleY = m_bodyBottom + mm(kBandGapMm) / 2;
        painter.setPen(QPen(Qt::black, mm(0.3)));
        painter.drawLine(QPointF(m_page.left(), ruleY), QPointF(m_page.right(), ruleY));
        painter.setFont(m_footerFont);
        const QRectF band(m_page.left(), m_bodyBottom + mm(kBandGapMm), m_page.width(),
                          m_footerHeight - mm(kBandGapMm));
        // The print stamp moves to the centre when a note occupies the left; the page number keeps
        // the right.
        const bool withNote = !m_definition.footerNote.isEmpty();
        if (withNote)
            painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, m_definition.footerNote);
        if (m_definition.printedAt.isValid()) {
            const QString pattern = m_definition.printedAtPattern.isEmpty()
                                        ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                        : m_definition.printedAtPattern;
            const QString caption = m_definition.printedAtCaption.isEmpty()
                                        ? QCoreApplication::translate("PagedReport", "Impresso em %1")
                                        : m_definition.printedAtCaption;
            // The C locale keeps the stamp independent of the system's language settings.
            painter.drawText(band, (withNote ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                             caption.arg(QLocale::c().toString(m_definition.printedAt, pattern)));
        }
        const QString pages = m_definition.pageCaption.isEmpty()
                                  ? QCoreApplication::translate("PagedReport", "Página %1 de %2")
                                  : m_definition.pageCaption;
        // A caption without the count ("Pag.: %1") takes the page number only.
        const QString pageText = pages.contains(QLatin1String("%2"))
                                     ? pages.arg(pageIndex + 1).arg(pageCount())
                                     : pages.arg(pageIndex + 1);
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, pageText);
    }

    // Held by reference, like the device by pointer: both must outlive the Layout.
    const Definition& m_definition;
    QPaintDevice* m_device;
    double m_pixelsPerMm;
    QRectF m_page;
    QFont m_titleFont;
    QFont m_headingFont;
    QFont m_bodyFont;
    QFont m_noteFont;
    QFont m_footerFont;
    QList<QRectF> m_columnBoxes; // left and width of each column
    QSizeF m_logoSize;
    double m_notesHeight = 0;
    double m_headerHeight = 0;
    double m_headingTop = 0;
    double m_headingHeight = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_footerHeight = 0;
    // Indexed by row over the whole report, not per page.
    QList<double> m_rowHeights;
    QList<int> m_pageFirstRows;
};

} // namespace

PagedReport::PagedReport(Definition definition) : m_definition(std::move(definition)) {}

const Definition& PagedReport::definition() const {
    return m_definition;
}

// Measures the entire report on each call, and the answer holds for the device as currently set
// up.
int PagedReport::pageCount(QPagedPaintDevice& device) const {
    return Layout(m_definition, &device).pageCount();
}

// Returned by value, since the Layout that owns the list is gone when the call ends.
QList<int> PagedReport::pageFirstRows(QPagedPaintDevice& device) const {
    return Layout(m_definition, &device).pageFirstRows();
}

void PagedReport::setUpPrinter(QPrinter& printer) const {
    printer.setPageSize(m_definition.pageSize);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

bool PagedReport::paint(QPrinter* printer) const {
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const Layout layout(m_definition, printer);
    // An empty range means the whole report. Ranges count pages from 1, the loop from 0.
    const QPageRanges ranges = printer->pageRanges();
    bool firstPainted = true;
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        // Starting the painter already opened the first sheet, so a new one is requested only from
        // the second painted page on. For pages 3 to 4 of 5 that is one request, and the footers
        // still read 3 and 4 of 5.
        if (!firstPainted && !printer->newPage())
            return false;
        firstPainted = false;
        layout.paintPage(painter, page);
    }
    if (firstPainted) {
        // A page range outside the report prints nothing: the job is abandoned, and no success.
        printer->abort();
        return false;
    }
    // Ending the painter finishes the job, so a failure at this point is reported as well.
    return painter.end();
}

bool PagedReport::writePdf(const QString& fileName) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setCreator(QCoreApplication::applicationName());
    printer.setDocName(m_definition.title);
    setUpPrinter(printer);
    // The size is read after paint() has ended the painter; a missing or empty file counts as
    // failure even if the painting reported success.
    return paint(&printer) && QFileInfo(fileName).size() > 0;
}

} // namespace report
