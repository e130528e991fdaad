#pragma once

#include <QList>
#include <QPointer>

class Dlg_Main;
class cWindowMenuItem;

// The application's books of its document windows: the front window, every window made in this run
// (index 0 stays empty), and the windows and their Window-menu entries by their number (window 0's
// entry is the menu's template item, so WindowMenuItem keeps index 0 empty).
struct DocumentBooks {
    DocumentBooks();
    ~DocumentBooks();

    QPointer<Dlg_Main> QuorvaneDlg;
    QList<QPointer<Dlg_Main>> OpenedDoc;
    QList<QPointer<Dlg_Main>> WindowPtr;
    QList<QPointer<cWindowMenuItem>> WindowMenuItem;
};
