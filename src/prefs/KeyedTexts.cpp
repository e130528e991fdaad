#include "KeyedTexts.h"

qsizetype KeyedTexts::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).key == key)
            return i;
    return -1;
}

void KeyedTexts::set(const QString &key, const QString &text)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        m_entries[i].text = text;
    else
        m_entries.append({key, text});
}

bool KeyedTexts::contains(const QString &key) const
{
    return indexOf(key) >= 0;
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
    return true;
}

QStringList KeyedTexts::keys() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.key;
    return out;
}

QStringList KeyedTexts::values() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.text;
    return out;
}
