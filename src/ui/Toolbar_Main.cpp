/*
 * Builds the toolbar from one table, filling the public item pointers on the way, and turns Qt's
 * triggers into two signals. Push buttons arrive through actionTriggered and leave as ItemPressed;
 * menu entries come from the menu attached by setDredgeMenu() and leave as MenuChosen. The order
 * is written twice, in the constructor's table and in items(), and the press handler checks
 * against items(), so a push button missing there would show but never report a press.
 */
#include "ui/Toolbar_Main.h"

#include <QMenu>
#include <QToolButton>

#include "text/CatalogKeys.h"
#include "ui/Pictures.h"

Toolbar_Main::Toolbar_Main(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolbarMain"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // slot is the address of the member to fill, and picture is a function called only when the
    // row has one; separators have none.
    struct Row {
        ToolItem **slot;
        const char *name;
        ToolItem::Kind kind;
        QString caption;
        const Picture *(*picture)();
    };
    const QString untitled = QStringLiteral("Untitled");
    const Row rows[] = {
        {&StartButton, "StartButton", ToolItem::PushButton, kStandardButtons::kStartBtn(), Btn_Run},
        {&StopButton, "StopButton", ToolItem::PushButton, kStandardButtons::kStopBtn(), Btn_Stop},
        {&ResetButton, "ResetButton", ToolItem::PushButton, kStandardButtons::kResetBtn(), Btn_Reset},
        {&Separator1, "Separator1", ToolItem::Separator, untitled, nullptr},
        {&DredgeButton, "DredgeButton", ToolItem::DropDown, Multilingua::kDredge(), Btn_ImportContact},
        {&Separator2, "Separator2", ToolItem::Separator, untitled, nullptr},
        {&ExportButton, "ExportButton", ToolItem::PushButton, kStandardButtons::kExportBtn(), Btn_Export},
        {&FindButton, "FindButton", ToolItem::PushButton, kStandardButtons::kFindBtn(), Btn_Search},
        {&Separator3, "Separator3", ToolItem::Separator, untitled, nullptr},
        {&PrintButton, "PrintButton", ToolItem::PushButton, kStandardButtons::kPrintBtn(), Btn_Print},
        {&FlexibleSpace, "FlexibleSpace", ToolItem::Separator, untitled, nullptr},
        {&HelpButton, "HelpButton", ToolItem::PushButton, kStandardButtons::kHelpBtn(), Btn_Support},
        {&Separator4, "Separator4", ToolItem::Separator, untitled, nullptr},
        {&PreferencesButton, "PreferencesButton", ToolItem::PushButton, kStandardButtons::kPreferencesBtn(), Btn_Prefs},
    };
    for (const Row &row : rows) {
        auto *item = new ToolItem(QString::fromLatin1(row.name), row.kind, this);
        *row.slot = item;
        item->setText(row.caption);
        item->setEnabled(true);
        item->setHelpTag(QString());
        if (row.picture) {
            // The function may return null, and the item then shows its caption without an icon.
            if (const Picture *picture = row.picture())
                item->setIcon(picture->icon);
        }
        addAction(item);
    }
    // This has to follow the loop, since a toolbar has a widget only for actions already added.
    // InstantPopup opens the menu on a press without triggering the button's own action.
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(DredgeButton)))
        button->setPopupMode(QToolButton::InstantPopup);

    connect(this, &QToolBar::actionTriggered, this, [this](QAction *action) {
        // Entries of the drop-down menu are reported through the menu itself (setDredgeMenu).
        auto *item = dynamic_cast<ToolItem *>(action);
        // The kind test also drops the drop-down button itself, so ItemPressed speaks for push
        // buttons alone.
        if (item && items().contains(item) && item->kind() == ToolItem::PushButton)
            emit ItemPressed(item);
    });
}

void Toolbar_Main::setDredgeMenu(QMenu *menu)
{
    // Without this, attaching the same menu twice would emit MenuChosen twice for one choice. The
    // QPointer is null if the old menu was deleted meanwhile, and there is nothing to disconnect.
    if (m_dredgeMenu)
        disconnect(m_dredgeMenu, &QMenu::triggered, this, nullptr);
    m_dredgeMenu = menu;
    // A null menu detaches the present one and leaves no connection behind.
    DredgeButton->setMenu(menu);
    if (menu)
        connect(menu, &QMenu::triggered, this, [this](QAction *entry) { emit MenuChosen(DredgeButton, entry); });
}

QList<ToolItem *> Toolbar_Main::items() const
{
    return {StartButton, StopButton,   ResetButton, Separator1,    DredgeButton, Separator2, ExportButton,
            FindButton,  Separator3,   PrintButton, FlexibleSpace, HelpButton,   Separator4, PreferencesButton};
}
