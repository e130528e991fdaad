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

bool markFor(const QString &item, const QString &kind, qint64 count, bool marked, bool extend)
{
    if (TextUtil::equalsNoCase(item, GenericMenus::kNoneItem()))
        return false;
    bool chosen = false;
    if (TextUtil::equalsNoCase(item, Multilingua::kHardBounces()))
        chosen = TextUtil::equalsNoCase(kind, Multilingua::kBounce_Hard());
    else if (TextUtil::equalsNoCase(item, Multilingua::kSoftBounces()))
        chosen = TextUtil::equalsNoCase(kind, Multilingua::kBounce_Soft());
    else // "All" reads as threshold 0
        chosen = double(count) >= TextUtil::value(TextUtil::field(item, QStringLiteral(" >= "), 2));
    return chosen || (extend && marked);
}

} // namespace BounceListSelect
