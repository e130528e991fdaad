#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An ordered list of texts under text keys, such as the named accounts under their names. Adding
// appends without looking at the keys already held; a key is looked up or removed at its first entry,
// ignoring case. Entries keep the order in which they were added. Keys are found through an index, so
// filling the list and looking names up stay linear in its size.
class KeyedTexts {
public:
    void add(const QString &key, const QString &text);
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    // The text of the first entry under key, ignoring case; "" when there is none.
    QString value(const QString &key) const;
    // Removes the first entry under key, ignoring case; false when there was none.
    bool remove(const QString &key);
    void clear();

    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Position (from 0) of the first entry under key, ignoring case; -1 when there is none.
    qsizetype indexOf(const QString &key) const;
    QString keyAt(qsizetype i) const { return m_entries.at(i).key; }
    QString valueAt(qsizetype i) const { return m_entries.at(i).text; }
    QStringList keys() const;
    // The texts in the order of their entries.
    QStringList values() const;

    bool operator==(const KeyedTexts &other) const { return m_entries == other.m_entries; }

private:
    struct Entry {
        QString key;
        QString text;
        bool operator==(const Entry &o) const { return key == o.key && text == o.text; }
    };
    static QString folded(const QString &key) { return key.toCaseFolded(); }
    void reindex();

    QList<Entry> m_entries;
    // Folded key -> position of its first entry.
    QHash<QString, qsizetype> m_first;
};
