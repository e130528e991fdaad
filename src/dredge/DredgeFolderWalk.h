#pragma once

#include <QFileInfoList>
#include <QSet>
#include <QString>
#include <QVector>

// The files of a folder and of its sub-folders, depth first in name order, one at a time.
// Hidden files are passed over, hidden sub-folders are entered. Links to files are followed; links to
// folders are not, and every folder is entered once, so a link loop or a folder mounted twice ends.
// Only regular files are given: a pipe or device inside the folder would block or never end.
class DredgeFolderWalk {
public:
    explicit DredgeFolderWalk(const QString &folder);

    enum class Step { File, Folder, Done };
    // One step of the walk: File gives the next file; Folder means a sub-folder was listed and the walk
    // goes on at the next call; Done ends it. A step lists at most one folder.
    Step step(QString &file);

private:
    struct Level {
        QFileInfoList entries;
        qsizetype index = 0;
    };
    void enter(const QString &folder);

    QVector<Level> m_stack;
    QSet<QString> m_visited;
};
