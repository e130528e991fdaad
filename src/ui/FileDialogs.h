#pragma once

#include <chrono>
#include <functional>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The program's file dialogs (Open, Save As, Export, From a Text File, the installer's Save, the print
// dialog's Print To File): Qt's own dialog, made so that it holds the window neither on another
// program nor on a folder, however large or slow. guard holds the file parts of Qt's other dialogs
// (the print dialog's Output file field and its "..." button) to the same rules.
// - Its side bar reads the links of a drag from another program as the drag enters and again at the
//   drop, each a wait of up to 5 s on a program that is stopped: nothing in the dialog but its name
//   field (a field like any other, see FieldEditing) takes such a drag.
// - Qt's model lists a folder on a thread of its own, but works out each file's type and icon on the
//   window's thread from its name and content: seconds for a folder of 100,000 mail files. Here a
//   file's type and icon come from its name alone.
// - What is left (adding each file to the model, sorting, laying out the rows) is still done on the
//   window's thread, about a second for 100,000 files and ten for a million. So a dialog never lists
//   a folder of more than kQuickEntries entries: it opens in the nearest folder above it, with the
//   large folder's name chosen, and a step into one (its name typed, its row or a side bar place
//   chosen) stays where it is. Either is said in the dialog; a file in the large folder is still
//   chosen by typing its name after the folder's. Qt's own completer of the name field, which lists
//   the typed folder into the same model, is replaced by a NameCompleter.
// - A folder the dialog opens in without the user choosing it (where the last dialog was left, a
//   document's folder) is looked at on a thread of its own for at most kLookBound: one on a network
//   mount whose server stopped holds that thread only, and the dialog opens in the documents folder,
//   saying why. A folder the user steps into is looked at the same way.
class FileDialogs {
public:
    // A folder of more entries than this is not listed by a dialog.
    static constexpr int kQuickEntries = 10000;
    // The longest the window waits for a look at a folder.
    static constexpr std::chrono::milliseconds kLookBound{400};

    // The chosen file, or "" when cancelled.
    static QString openFile(QWidget *parent, const QStringList &nameFilters);
    // proposed: a path whose folder the dialog opens in, or a file name (the current folder), as Qt's.
    static QString saveFile(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                            const QString &caption = QString(), const QString &acceptLabel = QString());

    // A dialog of this kind in folder (or the folder of a proposed file), not yet shown.
    static QFileDialog *make(QWidget *parent, const QString &folder, const QStringList &nameFilters);
    // Holds every file dialog and file-name completer in window (window itself included) to the rules
    // above, and makes a print dialog's "..." choose through saveFile. Once is enough; again does nothing.
    static void guard(QWidget *window);
    // Where an Open dialog opens, the large folder it passes over ("" when none), and what is said
    // about it ("" when nothing).
    static QString openFolder(QString *passedOver = nullptr, QString *said = nullptr);

    // The first count names in folder (fewer when it holds fewer), read on the calling thread.
    static QStringList firstNames(const QString &folder, int count);
};
