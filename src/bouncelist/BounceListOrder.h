#pragma once

#include <optional>

#include <QString>
#include <Qt>

// How two rows of the bounce list compare when the list is sorted by a column, and which modifier keys
// change the order or the Select menu. Pure, so the orders can be checked without a window.
namespace BounceListOrder {

// What a comparison reads of one row.
struct SortKey {
    QString kind;    // column 0 text
    bool marked = false;
    QString address; // column 1 text
    QString dateTag; // column 3 tag, "yyyy-MM-dd hh:mm:ss"
    QString count;   // column 4 text
};

// Alt, or the command key (Control here), turns the mark and address columns to their other order.
bool alternateOrder(Qt::KeyboardModifiers modifiers);
// Shift or Control (the command key) adds the Select menu's choice to the marks already set.
bool extendsMarks(Qt::KeyboardModifiers modifiers);

// -1, 0 or 1 in ascending order; nothing when the list's own comparison of the cell texts decides.
std::optional<int> compareRows(const SortKey &a, const SortKey &b, int column, bool alternate);

// Field 2 of the address split at "@".
QString domainOf(const QString &address);

} // namespace BounceListOrder
