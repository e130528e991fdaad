/*
 * Searches bounce list rows for a text, one row at a time from a given start.
 */
#include "export/BounceListFind.h"

namespace BounceListFind {

bool matches(const BounceListModel::Row &row, const QString &text)
{
    // contains() is true for an empty text, which would make each row a match.
    if (text.isEmpty())
        return false;
    if (row.address.contains(text, Qt::CaseInsensitive) || row.reason.contains(text, Qt::CaseInsensitive))
        return true;
    // Only a text with a blank in it can span address and reason.
    if (row.address.isEmpty() || !text.contains(QLatin1Char(' ')))
        return false;
    // A text that runs across the blank between the address and the reason.
    const QString joined = row.address + QLatin1Char(' ') + row.reason;
    return joined.contains(text, Qt::CaseInsensitive);
}

int findFrom(const BounceListModel &list, const QString &text, int from)
{
    if (text.isEmpty())
        return -1;
    for (int r = qMax(0, from); r < list.rowCount(); ++r)
        if (matches(list.row(r), text))
            return r;
    return -1;
}

} // namespace BounceListFind
