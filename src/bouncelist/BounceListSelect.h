#pragma once

#include <QString>
#include <QStringList>

// The Select menu above the bounce list: its items, and the mark each row gets from a choice.
namespace BounceListSelect {

// The items in menu order, in the current language; an empty text stands for a separator.
QStringList menuItems();

// A menu item read once, to be held against every row.
struct Choice {
    enum class Rows { None, Kind, AtLeast };
    Rows rows = Rows::None;
    QString kind;        // Kind: the kind word of the rows chosen
    double atLeast = 0;  // AtLeast: the least count chosen ("All" is 0)
};
Choice choiceOf(const QString &item);

// The row's mark after choosing item. A row that the item does not choose keeps its mark when the
// choice extends the marks and loses it otherwise; "None" unmarks every row.
bool markFor(const Choice &choice, const QString &kind, qint64 count, bool marked, bool extend);
bool markFor(const QString &item, const QString &kind, qint64 count, bool marked, bool extend);

} // namespace BounceListSelect
