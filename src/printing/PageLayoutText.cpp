/*
 * Converts between the stored page setup and Qt's page layout, with margins in points both ways.
 * Paper travels as Qt's key string for the size, so a setup from fromLayout finds the same
 * standard size again in toLayout.
 */
#include "printing/PageLayoutText.h"

#include <QPageSize>

namespace PageLayoutText {

QPageLayout toLayout(const PrinterSettingsText::PageSetup &setup)
{
    QPageSize size;
    // Tries Qt's size ids in turn; with no match, size stays invalid.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == setup.pageSizeKey) {
            size = QPageSize(QPageSize::PageSizeId(id));
            break;
        }
    }
    // An unknown key drops the stored orientation and margins as well.
    const PrinterSettingsText::PageSetup s = size.isValid() ? setup : PrinterSettingsText::PageSetup{};
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    return QPageLayout(size, s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(s.left, s.top, s.right, s.bottom), QPageLayout::Point);
}

PrinterSettingsText::PageSetup fromLayout(const QPageLayout &layout)
{
    const QMarginsF m = layout.margins(QPageLayout::Point);
    PrinterSettingsText::PageSetup s;
    s.pageSizeKey = layout.pageSize().key();
    s.landscape = layout.orientation() == QPageLayout::Landscape;
    s.left = m.left();
    s.top = m.top();
    s.right = m.right();
    s.bottom = m.bottom();
    return s;
}

} // namespace PageLayoutText
