#pragma once

#include <QToolBar>

#include "ui/ToolItem.h"

// The preferences window's toolbar: General and Rules, two toggle buttons that switch its pages.
class Toolbar_Prefs : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar_Prefs(QWidget *parent = nullptr);

    ToolItem *GeneralButton = nullptr;
    ToolItem *RulesButton = nullptr;

signals:
    void Action(ToolItem *pressed);
};
