#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A collection of texts under text keys that keeps the order in which the keys were first added.
// Setting a key that is already held replaces its text in place. Keys are compared exactly.
class KeyedTexts {
public:
    void set(const QString &key, const QString &text);
    bool contains(const QString &key) const;
    // The text under key; "" when the key is not held.
    QString value(const QString &key) const;
    // Removes key; returns false when it was not held.
    bool remove(const QString &key);
    void clear() { m_entries.clear(); }

    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList keys() const;
    // The texts in the order of their keys.
    QStringList values() const;

    bool operator==(const KeyedTexts &other) const { return m_entries == other.m_entries; }

private:
    struct Entry {
        QString key;
        QString text;
        bool operator==(const Entry &o) const { return key == o.key && text == o.text; }
    };
    qsizetype indexOf(const QString &key) const;
    QList<Entry> m_entries;
};
