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
    g.drawString(text, int(a.pageWidth / 2 - g.stringWidth(text) / 2), a.height - kRowHeight / 2);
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

    int page = 1;
    int drawn = 0;
    bool drawing = page >= first;
    if (drawing) {
        drawBand(g, a);
        ++drawn;
    }
    g.setColor(Qt::black);
    int headingsPage = 0;
    int y = 0;
    for (int r = 0; r < m_list.rowCount(); ++r) {
        if (y > a.height - kBottomMargin - kRowHeight) {
            if (lastPage > 0 && page >= lastPage)
                break;
            if (drawing) {
                drawFooter(g, a, page);
                g.nextPage();
            }
            ++page;
            drawing = page >= first;
            if (drawing)
                ++drawn;
        }
        if (headingsPage < page) {
            y = (r == 0 ? a.top + kBandHeight + kRowHeight : a.top + kRowHeight);
            if (drawing) {
                g.setFont(kFont, 9, false);
                g.drawString(m_headings.at(0), x1, y);
                g.drawString(m_headings.at(1), x2, y);
                g.drawString(m_headings.at(2), x3, y);
                g.drawString(m_headings.at(3), x4, y);
                g.drawString(m_headings.at(4), int(x5 - g.stringWidth(m_headings.at(4))), y);
                g.drawLine(a.left, y + 5, a.width, y + 5);
            }
            y += 5;
            headingsPage = page;
        }
        y += kRowHeight;
        if (!drawing)
            continue;
        const BounceListModel::Row &row = m_list.row(r);
        g.setFont(kFont, 9, false);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.kind, x2 - x1), x1, y);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.address, x3 - x2), x2, y);
        g.drawString(moToolbox::Graph_PrintCropText(measure, row.reason, x4 - x3), x3, y);
        const QString date = m_list.data(m_list.index(r, BounceListModel::DateColumn)).toString();
        g.drawString(moToolbox::Graph_PrintCropText(measure, date, x5 - x4), x4, y);
        const QString count = QString::number(row.count);
        g.drawString(count, int(x5 - g.stringWidth(count)), y);
    }
    if (drawing)
        drawFooter(g, a, page);
    return drawn;
}
