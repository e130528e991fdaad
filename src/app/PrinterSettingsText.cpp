/*
 * Writes a page layout as six fields and reads them back in the same order, with the margins as
 * left, top, right, bottom. A wrong field count, an unknown size key or an unreadable margin drops
 * the whole text for the fallback layout.
 */
#include "app/PrinterSettingsText.h"

#include <QPageSize>
#include <QStringList>

namespace PrinterSettingsText {

QString toText(const QPageLayout &layout)
{
    const QMarginsF m = layout.margins(QPageLayout::Point);
    // A4 upright with 36 point margins gives A4, portrait, 36, 36, 36, 36.
    return QStringList{layout.pageSize().key(),
                       layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                      : QStringLiteral("portrait"),
                       QString::number(m.left()), QString::number(m.top()), QString::number(m.right()),
                       QString::number(m.bottom())}
        .join(QLatin1Char('\t'));
}

QPageLayout fromText(const QString &text)
{
    const QPageLayout fallback(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                               QPageLayout::Point);
    const QStringList f = text.split(QLatin1Char('\t'));
    // An empty text splits into one field and so ends here.
    if (f.size() != 6)
        return fallback;
    // Stays invalid when no key matches, which the check below relies on.
    QPageSize size;
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == f.at(0)) {
            size = QPageSize(QPageSize::PageSizeId(id));
            break;
        }
    }
    bool ok[4] = {};
    const QMarginsF margins(f.at(2).toDouble(&ok[0]), f.at(3).toDouble(&ok[1]), f.at(4).toDouble(&ok[2]),
                            f.at(5).toDouble(&ok[3]));
    if (!size.isValid() || !ok[0] || !ok[1] || !ok[2] || !ok[3])
        return fallback;
    // Any word other than "landscape" reads as portrait.
    const auto orientation = f.at(1) == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, margins, QPageLayout::Point);
}

} // namespace PrinterSettingsText
