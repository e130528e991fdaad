/*
 * Gathers a message piece by piece, storing its leading bytes and counting them all. Once the
 * count passes the limit the text is freed, and further additions and chops do nothing until
 * clear() or handOut().
 */
#include "dredge/BoundedMessage.h"

void BoundedMessage::add(QByteArrayView start, qint64 size)
{
    if (m_tooLong)
        return;
    m_size += size;
    if (m_size > m_limit) {
        m_tooLong = true;
        m_text = QByteArray();
        return;
    }
    const qsizetype room = m_kept - m_text.size();
    if (room > 0)
        m_text.append(start.first(qMin(room, start.size())));
}

void BoundedMessage::take(BoundedMessage &other)
{
    add(other.m_text, other.m_size);
    other.clear();
}

void BoundedMessage::chop(qsizetype n)
{
    if (m_tooLong)
        return;
    // Bytes only counted go first: with 10 kept of 12, dropping 5 leaves a size of 7 and cuts the
    // text to 7.
    m_size = qMax<qint64>(0, m_size - n);
    if (m_text.size() > m_size)
        m_text.truncate(qsizetype(m_size));
}

void BoundedMessage::clear()
{
    m_text.clear();
    m_size = 0;
    m_tooLong = false;
}

DredgeRead BoundedMessage::handOut(QByteArray &message, qint64 &size)
{
    message.swap(m_text);
    size = m_tooLong ? 0 : m_size;
    const bool tooLong = m_tooLong;
    clear();
    if (!tooLong)
        return DredgeRead::Ready;
    message.clear();
    return DredgeRead::TooLong;
}
