#pragma once

#include "ui/MenuItem.h"

// A Window-menu entry. Its tag holds the number of the document window it stands for; choosing it
// brings that window to the front.
class cWindowMenuItem : public MenuItem {
public:
    explicit cWindowMenuItem(const QString &name, QObject *parent = nullptr);

    bool hasOwnAction() const override { return true; }
    bool Action() override;
};
