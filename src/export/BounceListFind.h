#pragma once

#include <QString>

#include "bouncelist/BounceListModel.h"

// Find and Find Again over a bounce list: a row matches when its address, a blank and its reason hold
// the text, ignoring case. The kind, the date and the count are never searched.
namespace BounceListFind {

bool matches(const BounceListModel::Row &row, const QString &text);
// The first matching row from row `from` down to the last; -1 when none. There is no wrap-around.
int findFrom(const BounceListModel &list, const QString &text, int from);

} // namespace BounceListFind
