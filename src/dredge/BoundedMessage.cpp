#include "dredge/BoundedMessage.h"

void BoundedMessage::append(QByteArrayView bytes)
{
    if (m_tooLong)
        return;
    m_text.append(bytes);
    if (m_text.size() > m_limit) {
        m_tooLong = true;
        m_text = QByteArray();
    }
}

void BoundedMessage::clear()
{
    m_text.clear();
    m_tooLong = false;
}

DredgeRead BoundedMessage::handOut(QByteArray &message)
{
    message.swap(m_text);
    m_text.clear();
    const bool tooLong = m_tooLong;
    m_tooLong = false;
    if (!tooLong)
        return DredgeRead::Ready;
    message.clear();
    return DredgeRead::TooLong;
}
