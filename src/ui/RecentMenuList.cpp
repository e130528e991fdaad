/*
 * Turns file paths into menu entries. A path is first resolved to a reference within a time bound,
 * then place puts a new entry at the front of both m_items and the menu. m_items owns the entries,
 * so a replaced one is only hidden and closed, and is deleted later with the list's other
 * leavings.
 */
#include "ui/RecentMenuList.h"

#include <QDir>
#include <QFileInfo>

#include "base/FileLook.h"
#include "base/OffThread.h"

#include "ui/Menu.h"
#include "ui/Pictures.h"
#include "ui/cRecentMenuItem.h"

RecentMenuList::~RecentMenuList()
{
    qDeleteAll(m_items);
}

QString RecentMenuList::captionFor(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // "Report.QRV.bak" gives "Report"; a name without ".qrv" is kept whole.
    const qsizetype at = name.indexOf(QLatin1String(".qrv"), 0, Qt::CaseInsensitive);
    return at < 0 ? name : name.left(at);
}

QString RecentMenuList::referenceHere(const QString &filePath)
{
    if (filePath.isEmpty())
        return QString();
    const FileLook::Facts facts = FileLook::factsHere(filePath);
    return facts.isFile ? facts.canonical : QString();
}

bool RecentMenuList::add(const QString &filePath)
{
    if (filePath.isEmpty())
        return false;
    // Looked at off the window's thread, within the bound: a file just saved to a network folder whose
    // server stopped goes in as it was named.
    const std::optional<QString> looked
        = FileLook::within<QString>(filePath, [filePath] { return referenceHere(filePath); });
    // No result means the look ran out of time, and the path is used as named; an empty result
    // means it finished and found no file, which makes add return false.
    const QString reference = looked ? *looked : QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    if (reference.isEmpty())
        return false;
    place(reference, captionFor(filePath));
    return true;
}

void RecentMenuList::addKept(const QStringList &references)
{
    const QList<std::optional<QString>> looked = OffThread::eachWithin<QString, QString>(
        FileLook::kBound, references, [](const QString &kept) {
            FileLook::beforeLook(kept);
            return referenceHere(kept);
        });
    for (qsizetype i = 0; i < references.size(); ++i) {
        const QString reference = looked.at(i) ? *looked.at(i) : references.at(i);
        if (!reference.isEmpty())
            place(reference, captionFor(reference));
    }
}

void RecentMenuList::place(const QString &reference, const QString &caption)
{
    // Same file: the canonical paths are equal (case-sensitive where the file system is). Each entry's
    // tag is one already.
    for (cRecentMenuItem *entry : std::as_const(m_items)) {
        if (entry->tag().isEmpty())
            continue;
        // The list is newest first, so the first match is the entry still shown, and hidden ones
        // with the same tag lie behind it.
        if (entry->tag() == reference) {
            entry->setVisible(false);
            entry->close();
            break;
        }
    }

    auto *entry = new cRecentMenuItem(QStringLiteral("RecentDocument"));
    m_items.prepend(entry);
    if (const Picture *icon = Icon_Menu_TextFile())
        entry->setIcon(icon->icon);
    entry->setAutoEnable(true);
    entry->setText(caption);
    entry->setTag(reference);
    Menu().insertItem(QStringLiteral("FileMenuRecentDocuments"), 0, entry);

    // Each call adds one entry, so dropping one is enough to keep the limit.
    if (m_items.size() > kMaxEntries) {
        cRecentMenuItem *last = m_items.takeLast();
        last->setVisible(false);
        last->close();
        delete last;
    }
}

void RecentMenuList::clear()
{
    for (cRecentMenuItem *entry : std::as_const(m_items)) {
        entry->setVisible(false);
        entry->close();
    }
    // The pointers dangle after this, so the list must be emptied too, or the destructor would
    // delete them again.
    qDeleteAll(m_items);
    m_items.clear();
}
