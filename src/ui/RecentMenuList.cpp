#include "ui/RecentMenuList.h"

#include <QFileInfo>

#include "base/FileLook.h"
#include "base/OffThread.h"
#include "ui/FileDialogs.h"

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
    const qsizetype at = name.indexOf(QLatin1String(".qrv"), 0, Qt::CaseInsensitive);
    return at < 0 ? name : name.left(at);
}

QString RecentMenuList::referenceFor(const QString &filePath)
{
    return filePath.isEmpty() ? QString() : QFileInfo(filePath).canonicalFilePath();
}

bool RecentMenuList::add(const QString &filePath)
{
    const QString reference = referenceFor(filePath);
    if (reference.isEmpty() || !QFileInfo(reference).isFile())
        return false;
    place(reference, captionFor(filePath));
    return true;
}

void RecentMenuList::addKept(const QStringList &references)
{
    const QList<std::optional<QString>> looked = OffThread::eachWithin<QString, QString>(
        FileDialogs::kLookBound, references, [](const QString &kept) {
            FileLook::beforeLook(kept);
            const QString reference = referenceFor(kept);
            return !reference.isEmpty() && QFileInfo(reference).isFile() ? reference : QString();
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
    qDeleteAll(m_items);
    m_items.clear();
}
