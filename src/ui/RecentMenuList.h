#pragma once

#include <QList>
#include <QString>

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

    // Puts the document at the top of the list and of the Open Recent submenu. Returns false, changing
    // nothing, when the path is empty or no file exists there.
    bool add(const QString &filePath);
    // Hides, closes and drops every entry, hidden ones included.
    void clear();

    // The caption of an entry: the file name up to its first ".qrv", whatever its case.
    static QString captionFor(const QString &filePath);
    // The stored reference of a file: its canonical path; empty when the file does not exist.
    static QString referenceFor(const QString &filePath);

private:
    QList<cRecentMenuItem *> m_items;
};
