/*
 * Converts a page setup to six TAB-separated fields and back. Reading is all or nothing: one bad
 * field gives the whole default setup, never a mix of read and default values.
 */
#include "export/PrinterSettingsText.h"

#include <QStringList>

#include <cmath>

namespace PrinterSettingsText {

QString toText(const PageSetup &s)
{
    // The order here must match the indexes in fromText().
    return QStringList{s.pageSizeKey, s.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                       QString::number(s.left), QString::number(s.top), QString::number(s.right),
                       QString::number(s.bottom)}
        .join(QLatin1Char('\t'));
}

PageSetup fromText(const QString &text)
{
    const QStringList f = text.split(QLatin1Char('\t'));
    if (f.size() != 6 || f.at(0).isEmpty())
        return PageSetup{};
    bool ok[4] = {};
    PageSetup s;
    s.pageSizeKey = f.at(0);
    // Any other word reads as portrait, without rejecting the text.
    s.landscape = f.at(1) == QLatin1String("landscape");
    s.left = f.at(2).toDouble(&ok[0]);
    s.top = f.at(3).toDouble(&ok[1]);
    s.right = f.at(4).toDouble(&ok[2]);
    s.bottom = f.at(5).toDouble(&ok[3]);
    for (bool good : ok)
        if (!good)
            return PageSetup{};
    // "nan" and "inf" read as numbers, but no printer takes them as margins.
    for (double margin : {s.left, s.top, s.right, s.bottom})
        if (!std::isfinite(margin) || margin < 0)
            return PageSetup{};
    return s;
}

} // namespace PrinterSettingsText
