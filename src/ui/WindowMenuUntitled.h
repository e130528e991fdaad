#pragma once

#include "ui/cWindowMenuItem.h"

// The Window-menu entry of the second and every later document window. Constructing one puts it into
// the Window menu beside the template item "WindowMenuUntitled", with the template's settings.
// (The accessor of the same name finds the template; write `new class WindowMenuUntitled` to make one.)
class WindowMenuUntitled : public cWindowMenuItem {
public:
    WindowMenuUntitled();
};

// The Window-menu item named "WindowMenuUntitled" with that index; -1 gives the template.
cWindowMenuItem *WindowMenuUntitled(qint64 index);
