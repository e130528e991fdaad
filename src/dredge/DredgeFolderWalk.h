#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include "base/FileLook.h"

// The files of a folder and of its sub-folders, depth first in name order, one at a time.
// Hidden files are passed over, hidden sub-folders are entered. Links to files are followed; links to
// folders are not, and every folder is entered once, so a link loop or a folder mounted twice ends.
// Only regular files are given: a pipe or device inside the folder would block or never end.
// Each folder is listed, sorted and looked at entry by entry on a thread of its own (FileLook), so that
// a folder of hundreds of thousands of entries, or one on a mount that stopped answering, never holds
// the thread that walks: a step meanwhile says Pending, and woken is called on receiver's thread once
// the listing is in (a step takes it as soon as it is in, woken or not).
class DredgeFolderWalk {
public:
    DredgeFolderWalk(const QString &folder, QObject *receiver, std::function<void()> woken);

    enum class Step { File, Folder, Pending, Done };
    // One step of the walk: File gives the next file; Folder means a sub-folder is being listed and the
    // walk goes on at the next call; Pending, that a listing is not in yet (woken follows); Done ends it.
    Step step(QString &file);

    // What a folder holds that the walk may give, in name order: regular files that are not hidden (or
    // links to them), and folders that are not links. Read on the calling thread: a listing's own work.
    struct Entry {
        QString name;
        bool folder = false;
    };
    struct Listed {
        QString canonical; // empty where the folder could not be listed
        QList<Entry> entries;
    };
    static Listed listHere(const QString &folder);

private:
    struct Level {
        QString folder;
        std::shared_ptr<FileLook::Answer<Listed>> listing; // until it is in
        QList<Entry> entries;
        qsizetype index = 0;
    };
    void enter(const QString &folder);

    QObject *m_receiver;
    std::function<void()> m_woken;
    QVector<Level> m_stack;
    QSet<QString> m_visited;
};
