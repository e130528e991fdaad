#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class cRecentMenuItem;

// The Open Recent entries, newest first. An entry replaced by a newer one of the same file is hidden
// and out of the menu but stays in the list (and counts toward its 26 places) until it falls off the
// end or the list is cleared.
class RecentMenuList {
public:
    static constexpr int kMaxEntries = 26;

    RecentMenuList() = default;
    ~RecentMenuList();
    RecentMenuList(const RecentMenuList &) = delete;
    RecentMenuList &operator=(const RecentMenuList &) = delete;

    const QList<cRecentMenuItem *> &items() const { return m_items; }
    int size() const { return int(m_items.size()); }

    // Puts the document at the top of the list and of the Open Recent submenu, looked at off the window's
    // thread within FileLook::kBound: one that does not answer in time (on a network mount whose server
    // stopped) goes in as named. Returns false, changing nothing, when the path is empty or no file
    // exists there.
    bool add(const QString &filePath);
    // The entries kept from an earlier run, oldest first, each looked at as add does, all within
    // FileLook::kBound: one that does not answer in time stays as it was kept; one that is gone is dropped.
    void addKept(const QStringList &references);
    // Hides, closes and drops every entry, hidden ones included.
    void clear();

    // The caption of an entry: the file name up to its first ".qrv", whatever its case.
    static QString captionFor(const QString &filePath);
    // The stored reference of a file: its canonical path; empty when no regular file is there. Looks on
    // the calling thread: only for a look's own work, off the window's thread.
    static QString referenceHere(const QString &filePath);

private:
    // Puts an entry of a file looked at (its reference) at the top, in place of one of the same file.
    void place(const QString &reference, const QString &caption);

    QList<cRecentMenuItem *> m_items;
};
