/*
 * Packs a kind word and a reason into one text and takes them apart again; the kind tests compare
 * with the current language's words, ignoring case.
 */
#include "BounceStatus.h"

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

namespace BounceStatus {

QString make(const QString &kind, const QString &reason)
{
    return kind + QLatin1Char('\t') + reason;
}

QString kind(const QString &status)
{
    const qsizetype tab = status.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : status.left(tab);
}

QString reason(const QString &status)
{
    const qsizetype tab = status.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return status;
    const qsizetype second = status.indexOf(QLatin1Char('\t'), tab + 1);
    // In "Hard", TAB, "Full", TAB, "x" the tabs are at 4 and 9, so 9 - 4 - 1 = 4 characters are
    // taken.
    return second < 0 ? status.mid(tab + 1) : status.mid(tab + 1, second - tab - 1);
}

bool isSoftKind(const QString &kind)
{
    return TextUtil::equalsNoCase(kind, Multilingua::kBounce_Soft());
}

bool isHardWord(const QString &kind)
{
    return TextUtil::equalsNoCase(kind, Multilingua::kBounce_Hard());
}

} // namespace BounceStatus
