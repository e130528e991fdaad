/*
 * Compares a typed account name with the others only after cleaning it, so names differing merely
 * in outer blanks count as the same.
 */
#include "session/AccountNames.h"

#include "prefs/KeyedTexts.h"
#include "text/TextUtil.h"

namespace AccountNames {

QString clean(const QString &typed)
{
    return TextUtil::blankControls(typed).trimmed();
}

bool isFree(const KeyedTexts &accounts, const QString &typed, bool renaming, const QString &currentName)
{
    const QString name = clean(typed);
    if (!accounts.contains(name))
        return true;
    return renaming && TextUtil::equalsNoCase(name, currentName);
}

} // namespace AccountNames
