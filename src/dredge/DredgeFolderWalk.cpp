#include "DredgeFolderWalk.h"

#include <QDir>
#include <QFileInfo>

DredgeFolderWalk::DredgeFolderWalk(const QString &folder)
{
    enter(folder);
}

void DredgeFolderWalk::enter(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || m_visited.contains(canonical))
        return;
    m_visited.insert(canonical);
    Level level;
    level.entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                               QDir::Name);
    m_stack.append(level);
}

DredgeFolderWalk::Step DredgeFolderWalk::step(QString &file)
{
    while (!m_stack.isEmpty()) {
        Level &level = m_stack.last();
        if (level.index >= level.entries.size()) {
            m_stack.removeLast();
            continue;
        }
        const QFileInfo info = level.entries.at(level.index++);
        // A link to a folder could lead back up the tree; a link to a file is dredged like the file.
        if (info.isSymLink() && !info.isFile())
            continue;
        if (info.isDir()) {
            enter(info.filePath());
            return Step::Folder;
        }
        if (info.isFile() && !info.isHidden()) {
            file = info.filePath();
            return Step::File;
        }
    }
    return Step::Done;
}
