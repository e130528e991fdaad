#include "printing/BounceListPrintout.h"

#include "bouncelist/BounceListModel.h"
#include "printing/PageGraphics.h"
#include "text/CatalogKeys.h"
#include "ui/ControlHelpers.h"

namespace {
const QString kFont = QStringLiteral("Helvetica");
} // namespace

BounceListPrintout::BounceListPrintout(const BounceListModel &list, const QStringList &headings,
                                       const QString &windowTitle, const QString &date)
    : m_list(list), m_headings(headings), m_footerTitle(footerTitle(windowTitle)), m_date(date)
{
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
    g.setColor(QColor(100, 100, 100));
    g.fillRect(a.left, a.top, a.width, kBandHeight);
    g.setColor(Qt::white);
    g.setFont(kFont, 18, true);
    g.drawString(Multilingua::kBounceList(), a.left + 10, a.top + kBandHeight - (kBandHeight - g.ascent()) / 2);
    g.setFont(kFont, 14, false);
    g.drawString(m_date, int(a.width - g.stringWidth(m_date) - 10),
                 a.top + kBandHeight - (kBandHeight - g.ascent()) / 2);
    g.setColor(Qt::black);
}

void BounceListPrintout::drawFooter(PageGraphics &g, const PageArea &a, int page) const
{
    g.setFont(kFont, 9, false);
    const QString text = m_footerTitle + QStringLiteral(" - ") + GenericStrings::kPage() + QLatin1Char(' ') +
                         QString::number(page);
    // Centred on the paper, whose left edge lies left of the printable area's.
    g.drawString(text, int(a.pageWidth / 2 - a.paperLeft - g.stringWidth(text) / 2), a.height - kRowHeight / 2);
}

int BounceListPrintout::layOut(const PageArea &a, int lastPage, const LayoutSteps &steps) const
{
    int page = 1;
    int headingsPage = 0;
    int y = 0;
    for (int r = 0; r < m_list.rowCount(); ++r) {
        if (y > a.height - kBottomMargin - kRowHeight) {
            if (lastPage > 0 && page >= lastPage)
                break;
            ++page;
            steps.newPage(page);
        }
        if (headingsPage < page) {
            y = (r == 0 ? a.top + kBandHeight + kRowHeight : a.top + kRowHeight);
            steps.headings(page, y);
            y += 5;
            headingsPage = page;
        }
        y += kRowHeight;
        steps.row(page, r, y);
    }
    return page;
}

int BounceListPrintout::pageCount(const PageArea &area, int lastPage) const
{
    return layOut(area, lastPage, {[](int) {}, [](int, int) {}, [](int, int, int) {}});
}

int BounceListPrintout::print(PageGraphics &g, const PageArea &a, int firstPage, int lastPage) const
{
    const int first = qMax(1, firstPage);
    const int x1 = a.left;
    const int x2 = a.left + (a.width * 10) / 100;
    const int x3 = a.left + (a.width * 50) / 100;
    const int x4 = a.left + (a.width * 80) / 100;
    const int x5 = a.width - 5;
    auto measure = [&g](const QString &text) { return g.stringWidth(text); };

    int drawn = 0;
    if (first == 1) {
        drawBand(g, a);
        ++drawn;
    }
    g.setColor(Qt::black);
    LayoutSteps steps;
    steps.newPage = [&](int page) {
        if (page - 1 >= first) {
            drawFooter(g, a, page - 1);
            g.nextPage();
        }
        if (page >= first)
            ++drawn;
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
        const BounceListModel::Row &row = m_list.row(r);
        g.setFont(kFont, 9, false);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.kind, x2 - x1), x1, y);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.address, x3 - x2), x2, y);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.reason, x4 - x3), x3, y);
        const QString date = m_list.data(m_list.index(r, BounceListModel::DateColumn)).toString();
        g.drawString(moToolbox::Graph_PrintCropText(measure, date, x5 - x4), x4, y);
        const QString count = QString::number(row.count);
        g.drawString(count, int(x5 - g.stringWidth(count)), y);
    };
    const int last = layOut(a, lastPage, steps);
    if (last >= first)
        drawFooter(g, a, last);
    return drawn;
}
