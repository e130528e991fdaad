#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The program's file dialogs (Open, Save As, Export, From a Text File, the installer's Save): Qt's
// own dialog, made so that it holds the window neither on another program nor on a large folder.
// - Its side bar reads the links of a drag from another program as the drag enters and again at the
//   drop, each a wait of up to 5 s on a program that is stopped: nothing in the dialog but its name
//   field (a field like any other, see FieldEditing) takes such a drag.
// - Qt's model lists a folder on a thread of its own, but works out each file's type and icon on the
//   window's thread from its name and content: seconds for a folder of 100,000 mail files. Here a
//   file's type and icon come from its name alone.
// - What is left (adding each file to the model, sorting, laying out the rows) is still done on the
//   window's thread, about a second for 100,000 files. An Open dialog, which opens where the last
//   dialog was left, opens instead in the nearest folder above it that lists quickly, with the large
//   folder chosen there: the user steps into it with one key, and pays its listing only then.
class FileDialogs {
public:
    // A folder of more entries than this is not opened by a dialog on its own.
    static constexpr int kQuickEntries = 10000;

    // The chosen file, or "" when cancelled.
    static QString openFile(QWidget *parent, const QStringList &nameFilters);
    // proposed: a path whose folder the dialog opens in, or a file name (the current folder), as Qt's.
    static QString saveFile(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                            const QString &caption = QString(), const QString &acceptLabel = QString());

    // A dialog of this kind in folder (or the folder of a proposed file), not yet shown.
    static QFileDialog *make(QWidget *parent, const QString &folder, const QStringList &nameFilters);
    // Where an Open dialog opens, and the large folder it passes over ("" when none).
    static QString openFolder(QString *passedOver = nullptr);
};
