/*
 * Builds the Select menu's captions and turns a chosen caption back into a rule that is tested
 * against a row. A caption is parsed into a Choice, and markFor then works on that alone; its
 * caption overload parses anew on every call. Building and parsing must draw on the same catalog
 * words.
 */
#include "BounceListSelect.h"

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

namespace BounceListSelect {

QStringList menuItems()
{
    QStringList items{GenericStrings::kAll(), GenericMenus::kNoneItem(), QString(), Multilingua::kHardBounces(),
                      Multilingua::kSoftBounces(), QString()};
    for (int n : {2, 3, 4, 5, 10, 15, 20, 25, 30, 35, 45, 50})
        items << Multilingua::kBounces() + QStringLiteral(" >= ") + QString::number(n);
    return items;
}

Choice choiceOf(const QString &item)
{
    Choice choice;
    if (TextUtil::equalsNoCase(item, GenericMenus::kNoneItem())) {
        choice.rows = Choice::Rows::None;
    } else if (TextUtil::equalsNoCase(item, Multilingua::kHardBounces())) {
        choice.rows = Choice::Rows::Kind;
        choice.kind = Multilingua::kBounce_Hard();
    } else if (TextUtil::equalsNoCase(item, Multilingua::kSoftBounces())) {
        choice.rows = Choice::Rows::Kind;
        choice.kind = Multilingua::kBounce_Soft();
    } else { // "All" reads as threshold 0
        choice.rows = Choice::Rows::AtLeast;
        // A caption ending in " >= 10" splits into two fields, and the second gives 10.
        choice.atLeast = TextUtil::value(TextUtil::field(item, QStringLiteral(" >= "), 2));
    }
    return choice;
}

bool markFor(const Choice &choice, const QString &kind, qint64 count, bool marked, bool extend)
{
    switch (choice.rows) {
    case Choice::Rows::None:
        return false;
    case Choice::Rows::Kind:
        return TextUtil::equalsNoCase(kind, choice.kind) || (extend && marked);
    case Choice::Rows::AtLeast:
        // With a count of 3 and a least count of 5, a marked row keeps its mark only under extend.
        return double(count) >= choice.atLeast || (extend && marked);
    }
    return false;
}

bool markFor(const QString &item, const QString &kind, qint64 count, bool marked, bool extend)
{
    return markFor(choiceOf(item), kind, count, marked, extend);
}

} // namespace BounceListSelect
