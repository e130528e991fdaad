#pragma once

#include "ui/MenuItem.h"

// An Open Recent entry: choosing it reopens its document, whose stored reference is the tag. The
// submenu's "Clear Menu" item, of the same class, empties the list instead.
class cRecentMenuItem : public MenuItem {
public:
    explicit cRecentMenuItem(const QString &name, QObject *parent = nullptr);

    bool hasOwnAction() const override { return true; }
    bool Action() override;

private:
    bool isClearItem() const;
    void clearList();
    void openDocument();
};
