/*
 * Decides the ascending order of two rows by column and reads the modifier keys, holding no state
 * of its own.
 */
#include "BounceListOrder.h"

#include "text/TextUtil.h"

namespace BounceListOrder {

namespace {
int sign(double d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}
} // namespace

bool alternateOrder(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::ControlModifier);
}

bool extendsMarks(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}

QString domainOf(const QString &address)
{
    return TextUtil::field(address, QStringLiteral("@"), 2);
}

std::optional<int> compareRows(const SortKey &a, const SortKey &b, int column, bool alternate)
{
    switch (column) {
    case 0:
        if (!alternate)
            return std::nullopt;
        // Unmarked rows come first: unmarked against marked gives 0 - 1 = -1.
        return int(a.marked) - int(b.marked);
    case 1:
        if (!alternate)
            return std::nullopt;
        return sign(QString::compare(domainOf(a.address), domainOf(b.address), Qt::CaseInsensitive));
    case 3:
        // The tags run from year to second at fixed width, so text order is date order.
        return sign(QString::compare(a.dateTag, b.dateTag));
    case 4:
        // Counts compare as numbers: 9 against 10 gives -1, where text would put 10 first.
        return sign(TextUtil::value(a.count) - TextUtil::value(b.count));
    default:
        return std::nullopt;
    }
}

} // namespace BounceListOrder
