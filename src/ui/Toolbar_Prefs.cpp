/*
 * Makes two checkable items with one helper, the first starting checked, and passes each trigger
 * on as Action. Qt flips an item's check before the signal goes out, and no exclusive group is
 * formed here, so checking one item does not by itself uncheck the other.
 */
#include "ui/Toolbar_Prefs.h"

#include "text/CatalogKeys.h"
#include "ui/Pictures.h"

Toolbar_Prefs::Toolbar_Prefs(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolbarPrefs"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // slot is a reference to the member pointer, so the helper fills the public member itself.
    auto make = [this](ToolItem *&slot, const char *name, const QString &caption, bool pushed,
                       const Picture *picture) {
        slot = new ToolItem(QString::fromLatin1(name), ToolItem::ToggleButton, this);
        slot->setText(caption);
        slot->setEnabled(true);
        if (pushed)
            slot->setChecked(true);
        slot->setHelpTag(QString());
        if (picture)
            slot->setIcon(picture->icon);
        addAction(slot);
    };
    make(GeneralButton, "GeneralButton", GenericStrings::kPrefPanel_General(), true, Btn_Prefs());
    make(RulesButton, "RulesButton", Multilingua::kRules(), false, Btn_Prefs_Rules());

    connect(this, &QToolBar::actionTriggered, this, [this](QAction *action) {
        if (auto *item = dynamic_cast<ToolItem *>(action))
            emit Action(item);
    });
}
