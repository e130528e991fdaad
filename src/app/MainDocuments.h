#pragma once

#include <QList>
#include <QPointer>

class Dlg_Main;

// The application's books of its document windows: the front window, every window made in this run
// (index 0 stays empty), and the windows by their Window-menu number.
struct DocumentBooks {
    DocumentBooks();
    ~DocumentBooks();

    QPointer<Dlg_Main> QuorvaneDlg;
    QList<QPointer<Dlg_Main>> OpenedDoc;
    QList<QPointer<Dlg_Main>> WindowPtr;
};
