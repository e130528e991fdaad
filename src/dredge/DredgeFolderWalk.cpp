/*
 * Walks a folder tree over an explicit stack of levels, the deepest on top, giving at most one
 * path a call. enter() pushes a level and asks for its listing; step() takes that answer, goes
 * through its entries, pushes a level for a sub-folder and pops one that is used up. listHere()
 * touches no member, so the stack and the visited set stay with the walking thread.
 */
#include "DredgeFolderWalk.h"

#include "base/FileLook.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

DredgeFolderWalk::DredgeFolderWalk(const QString &folder, QObject *receiver, std::function<void()> woken)
    : m_receiver(receiver), m_woken(std::move(woken))
{
    enter(folder);
}

DredgeFolderWalk::Listed DredgeFolderWalk::listHere(const QString &folder)
{
    Listed listed;
    const QFileInfo info(folder);
    if (!info.isDir())
        return listed;
    listed.canonical = info.canonicalFilePath();
    QDirIterator entries(folder, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        // A link to a folder could lead back up the tree; a link to a file is dredged like the file.
        if (entry.isSymLink() && !entry.isFile())
            continue;
        if (entry.isDir())
            listed.entries.append({entry.fileName(), true});
        else if (entry.isFile() && !entry.isHidden())
            listed.entries.append({entry.fileName(), false});
    }
    // Names compare by UTF-16 code unit, so "B" comes before "a" and "file10" before "file2".
    std::sort(listed.entries.begin(), listed.entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return listed;
}

void DredgeFolderWalk::enter(const QString &folder)
{
    Level level;
    level.folder = folder;
    level.listing = FileLook::ask<Listed>(m_receiver, folder, [folder] { return listHere(folder); }, m_woken);
    m_stack.append(level);
}

DredgeFolderWalk::Step DredgeFolderWalk::step(QString &file)
{
    while (!m_stack.isEmpty()) {
        Level &level = m_stack.last();
        if (level.listing) {
            std::optional<Listed> listed = level.listing->take();
            if (!listed)
                return Step::Pending;
            level.listing.reset();
            // A folder met before, or one not listed, keeps no entries, so the check below pops
            // its level at once.
            if (!listed->canonical.isEmpty() && !m_visited.contains(listed->canonical)) {
                m_visited.insert(listed->canonical);
                level.entries = std::move(listed->entries);
            }
        }
        if (level.index >= level.entries.size()) {
            m_stack.removeLast();
            continue;
        }
        // The index moves on before the entry is used, so the walk resumes after a sub-folder once
        // its level is popped.
        const Entry &entry = level.entries.at(level.index++);
        const QString path = level.folder.endsWith(QLatin1Char('/')) ? level.folder + entry.name
                                                                     : level.folder + QLatin1Char('/') + entry.name;
        if (entry.folder) {
            // enter() appends to m_stack, which may move the levels: level and entry must not be
            // used after it.
            enter(path);
            return Step::Folder;
        }
        file = path;
        return Step::File;
    }
    return Step::Done;
}
