/*
 * Breaks the rows of a bounce list into pages and draws a range of those pages on a PageGraphics.
 * One layout loop serves both uses: pageCount runs it with steps that do nothing, printSome with
 * steps that draw, so counted and printed pages break at the same rows. The loop's position lives
 * in a Cursor inside the caller's Progress, which lets printSome stop at a page's end and go on in
 * a later call. A page's footer is drawn when the next page starts, or after the loop for the last
 * one.
 */
#include "printing/BounceListPrintout.h"

#include <limits>
#include <utility>

#include <QLocale>

#include "printing/PageGraphics.h"
#include "text/CatalogKeys.h"
#include "ui/ControlHelpers.h"

namespace {
const QString kFont = QStringLiteral("Helvetica");
} // namespace

BounceListPrintout::BounceListPrintout(const BounceListModel &list, const QStringList &headings,
                                       const QString &windowTitle, const QString &date)
    : m_rows(list.rows()), m_headings(headings), m_footerTitle(footerTitle(windowTitle)), m_date(date)
{
    // The headings step reads indexes 0 to 4 unchecked, so a shorter list is filled up with empty
    // headings.
    while (m_headings.size() < 5)
        m_headings.append(QString());
}

QString BounceListPrintout::footerTitle(const QString &windowTitle)
{
    const qsizetype bar = windowTitle.indexOf(QLatin1String(" | "));
    return bar < 0 ? windowTitle : windowTitle.left(bar);
}

void BounceListPrintout::drawBand(PageGraphics &g, const PageArea &a) const
{
    // fillRect paints in the current colour, so the grey must be set before it and the white only
    // after it.
    g.setColor(QColor(100, 100, 100));
    g.fillRect(a.left, a.top, a.width, kBandHeight);
    g.setColor(Qt::white);
    g.setFont(kFont, 18, true);
    // The ascent is centred in the band: with an ascent of 18 the baseline lies 30 - (30 - 18) / 2
    // = 24 below the top.
    g.drawString(Multilingua::kBounceList(), a.left + 10, a.top + kBandHeight - (kBandHeight - g.ascent()) / 2);
    g.setFont(kFont, 14, false);
    g.drawString(m_date, int(a.width - g.stringWidth(m_date) - 10),
                 a.top + kBandHeight - (kBandHeight - g.ascent()) / 2);
    g.setColor(Qt::black);
}

void BounceListPrintout::drawFooter(PageGraphics &g, const PageArea &a, int page) const
{
    g.setFont(kFont, 9, false);
    // On paper 595 wide with paperLeft 18, a text 100 wide starts at 297 - 18 - 50 = 229.
    const QString text = m_footerTitle + QStringLiteral(" - ") + GenericStrings::kPage() + QLatin1Char(' ') +
                         QString::number(page);
    // Centred on the paper, whose left edge lies left of the printable area's.
    g.drawString(text, int(a.pageWidth / 2 - a.paperLeft - g.stringWidth(text) / 2), a.height - kRowHeight / 2);
}

bool BounceListPrintout::layOut(const PageArea &a, int lastPage, const LayoutSteps &steps, Cursor &at) const
{
    const int rows = int(m_rows.size());
    for (; at.row < rows; ++at.row) {
        // Here y is still the baseline of the row before. With a height of 800 the limit is 756:
        // after y = 756 one more row fits at 770, after 757 a new page starts.
        if (at.y > a.height - kBottomMargin - kRowHeight) {
            // Tested before steps.more, so that a range that has reached its last page counts as
            // ended, not as paused.
            if (lastPage > 0 && at.page >= lastPage)
                return true;
            // The cursor is still untouched here, so the next call meets the same page break again
            // and carries it out.
            if (steps.more && !steps.more())
                return false;
            ++at.page;
            steps.newPage(at.page);
        }
        if (at.headingsPage < at.page) {
            // Row 0 leaves room for the title band. Setting y anew also matters after a break,
            // when it still holds the old page's bottom position.
            at.y = (at.row == 0 ? a.top + kBandHeight + kRowHeight : a.top + kRowHeight);
            steps.headings(at.page, at.y);
            at.y += 5;
            at.headingsPage = at.page;
        }
        at.y += kRowHeight;
        steps.row(at.page, at.row, at.y);
    }
    return true;
}

int BounceListPrintout::pageCount(const PageArea &area, int lastPage) const
{
    Cursor at;
    // With no more step the layout never pauses. An empty list gives 1, the cursor's starting
    // page.
    layOut(area, lastPage, {[](int) {}, [](int, int) {}, [](int, int, int) {}, {}}, at);
    return at.page;
}

int BounceListPrintout::print(PageGraphics &g, const PageArea &a, int firstPage, int lastPage) const
{
    Progress progress;
    printSome(g, a, firstPage, lastPage, progress, std::numeric_limits<int>::max());
    return progress.drawn;
}

void BounceListPrintout::printSome(PageGraphics &g, const PageArea &a, int firstPage, int lastPage, Progress &progress,
                                   int pages) const
{
    if (progress.done)
        return;
    const int first = qMax(1, firstPage);
    const int x1 = a.left;
    // The percentages are taken of the right edge, then moved by left: with left 20 and width 575
    // the columns start at 20, 77, 307 and 480, and the last ends at 570.
    const int x2 = a.left + (a.width * 10) / 100;
    const int x3 = a.left + (a.width * 50) / 100;
    const int x4 = a.left + (a.width * 80) / 100;
    const int x5 = a.width - 5;
    auto measure = [&g](const QString &text) { return g.stringWidth(text); };
    const QLocale locale;

    // True on the first call for this progress only, so a resumed print does not draw or count the
    // first page's band again.
    const bool fresh = !std::exchange(progress.begun, true);
    if (fresh) {
        if (first == 1) {
            drawBand(g, a);
            ++progress.drawn;
        }
        g.setColor(Qt::black);
    }
    // The pages of the range whose rows this call draws: a later call goes on at a page's end.
    int drawing = fresh && first == 1 ? 1 : 0;
    LayoutSteps steps;
    steps.more = [&] { return drawing < pages; };
    steps.newPage = [&](int page) {
        // With first = 3, page 3 gets no nextPage and goes on the sheet already open; page 4 first
        // closes page 3 with its footer.
        if (page - 1 >= first) {
            drawFooter(g, a, page - 1);
            g.nextPage();
        }
        if (page >= first) {
            ++progress.drawn;
            ++drawing;
        }
    };
    steps.headings = [&](int page, int y) {
        if (page < first)
            return;
        g.setFont(kFont, 9, false);
        g.drawString(m_headings.at(0), x1, y);
        g.drawString(m_headings.at(1), x2, y);
        g.drawString(m_headings.at(2), x3, y);
        g.drawString(m_headings.at(3), x4, y);
        g.drawString(m_headings.at(4), int(x5 - g.stringWidth(m_headings.at(4))), y);
        g.drawLine(a.left, y + 5, a.width, y + 5);
    };
    steps.row = [&](int page, int r, int y) {
        if (page < first)
            return;
        const BounceListModel::Row &row = m_rows.at(r);
        g.setFont(kFont, 9, false);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.kind, x2 - x1), x1, y);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.address, x3 - x2), x2, y);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.reason, x4 - x3), x3, y);
        const QString date = locale.toString(row.date.date(), QLocale::ShortFormat);
        g.drawString(moToolbox::Graph_PrintCropText(measure, date, x5 - x4), x4, y);
        const QString count = QString::number(row.count);
        g.drawString(count, int(x5 - g.stringWidth(count)), y);
    };
    // When paused, the open page has no footer yet; the next call's newPage step draws it.
    if (!layOut(a, lastPage, steps, progress.at))
        return;
    progress.done = true;
    // If the rows ran out before the range began, nothing was drawn and no footer is due.
    if (progress.at.page >= first)
        drawFooter(g, a, progress.at.page);
}
