#pragma once

#include <QPointer>
#include <QToolBar>

#include "ui/ToolItem.h"

// The document window's toolbar: fourteen items in a fixed order. The window enables and disables
// them, attaches the Dredge menu and carries out the commands.
class Toolbar_Main : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar_Main(QWidget *parent = nullptr);

    ToolItem *StartButton = nullptr;
    ToolItem *StopButton = nullptr;
    ToolItem *ResetButton = nullptr;
    ToolItem *Separator1 = nullptr;
    ToolItem *DredgeButton = nullptr;
    ToolItem *Separator2 = nullptr;
    ToolItem *ExportButton = nullptr;
    ToolItem *FindButton = nullptr;
    ToolItem *Separator3 = nullptr;
    ToolItem *PrintButton = nullptr;
    ToolItem *FlexibleSpace = nullptr;
    ToolItem *HelpButton = nullptr;
    ToolItem *Separator4 = nullptr;
    ToolItem *PreferencesButton = nullptr;

    // The items in toolbar order.
    QList<ToolItem *> items() const;

    // Attaches the Dredge button's menu; its chosen entries arrive as MenuChosen.
    void setDredgeMenu(QMenu *menu);

signals:
    // A push button was pressed.
    void ItemPressed(ToolItem *item);
    // An entry of a drop-down button's menu was chosen.
    void MenuChosen(ToolItem *item, QAction *entry);

private:
    QPointer<QMenu> m_dredgeMenu;
};
