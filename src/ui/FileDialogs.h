#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

#include "base/FileLook.h"

class QWidget;

// The program's file dialogs (Open, Save As, Export, From a Text File, the installer's Save, the print
// dialog's Print To File), each a FileChooser: Qt's own file dialog looks at the file system on the
// window's thread through doors the program cannot see (its remembered folder, its history, Up, its
// look-in list, its model's sorting). guard holds the file parts of Qt's print dialog to the same rules.
// A dialog opens where the last one was left in this run, else beside the proposed file, else in the
// Documents folder: where that folder does not answer, in the Documents folder, saying why.
class FileDialogs {
public:
    // The longest the window waits for a look at the file system.
    static constexpr std::chrono::milliseconds kLookBound = FileLook::kBound;

    // The chosen file, or "" when cancelled.
    static QString openFile(QWidget *parent, const QStringList &nameFilters);
    // proposed: a path whose folder the dialog opens in (unless one was left earlier), or a file name.
    static QString saveFile(QWidget *parent, const QString &proposed, const QStringList &nameFilters,
                            const QString &caption = QString(), const QString &acceptLabel = QString());

    // Holds every file-name completer in window (window itself included) to the rules above, and makes
    // a print dialog's "..." choose through the program's chooser. Once is enough; again does nothing.
    static void guard(QWidget *window);

    // Where the next dialog opens, given a proposed file's folder ("" where none).
    static QString startFolder(const QString &proposedFolder = QString());
};
