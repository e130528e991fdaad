/*
 * Turns a bounce's moment into words for recent days, and cuts a text to a cell's width. Neither
 * function keeps state.
 */
#include "BounceListDates.h"

#include "mailtext/moToolbox_Date.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

namespace BounceListDates {

QString dateText(const QDateTime &bounce, const QDateTime &now, const QString &cellText)
{
    if (!bounce.isValid())
        return cellText;
    const QDate day = bounce.date();
    if (day == now.date())
        return Dates::kDate_Today();
    if (day == now.date().addDays(-1))
        return Dates::kDate_Yesterday();
    // The yyyymmdd numbers differ by the days only within one month; other months fall through.
    const qint64 n = moToolbox::Date_ConvertToNumber(now) - moToolbox::Date_ConvertToNumber(bounce);
    // Within a month the difference is at most 30, across a month's end at least 70 (20240201 -
    // 20240131), so 45 parts the two.
    if (n >= 1 && n <= 45)
        return TextCatalog::fill(Multilingua::kDaysAgo(), QString::number(n));
    return cellText;
}

QString fitText(const QString &text, int width, const std::function<int(const QString &)> &measure)
{
    for (qsizetype k = text.size(); k >= 0; --k) {
        if (measure(text.left(k)) < width - 5) {
            if (k == text.size())
                return text;
            // If four characters of "abcdef" fit, the result is "abc…".
            return text.left(std::max<qsizetype>(k - 1, 0)) + QChar(0x2026);
        }
    }
    return QString();
}

} // namespace BounceListDates
