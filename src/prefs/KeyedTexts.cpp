#include "KeyedTexts.h"

void KeyedTexts::add(const QString &key, const QString &text)
{
    const QString k = folded(key);
    if (!m_first.contains(k))
        m_first.insert(k, m_entries.size());
    m_entries.append({key, text});
}

qsizetype KeyedTexts::indexOf(const QString &key) const
{
    return m_first.value(folded(key), -1);
}

QString KeyedTexts::value(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? m_entries.at(i).text : QString();
}

bool KeyedTexts::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    // Every later position moved; removing is a user's command, rare next to looking up.
    reindex();
    return true;
}

void KeyedTexts::clear()
{
    m_entries.clear();
    m_first.clear();
}

void KeyedTexts::reindex()
{
    m_first.clear();
    m_first.reserve(m_entries.size());
    // From the end, so that the first entry of a key is the one kept.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        m_first.insert(folded(m_entries.at(i).key), i);
}

QStringList KeyedTexts::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out << e.key;
    return out;
}

QStringList KeyedTexts::values() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out << e.text;
    return out;
}
