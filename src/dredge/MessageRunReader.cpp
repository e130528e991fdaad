#include "MessageRunReader.h"

#include <cstring>

namespace {
const QByteArray kFromField("From:");

bool isLetter(char c, char lower)
{
    return c == lower || c == lower - ('a' - 'A');
}
} // namespace

MessageRunReader::MessageRunReader(QIODevice *device, qsizetype chunkSize, qint64 messageLimit)
    : m_lines(device, chunkSize), m_messageLimit(messageLimit)
{
}

void MessageRunReader::append(const char *data, qsizetype size)
{
    if (m_tooLong)
        return;
    m_current.append(data, size);
    if (m_current.size() > m_messageLimit) {
        m_tooLong = true;
        m_current = QByteArray();
    }
}

// Hands out the message read so far, or TooLong in its place.
DredgeRead MessageRunReader::handOut(QByteArray &message)
{
    message.swap(m_current);
    m_current.clear();
    if (!m_tooLong)
        return DredgeRead::Ready;
    m_tooLong = false;
    message.clear();
    return DredgeRead::TooLong;
}

qsizetype MessageRunReader::indexOfFromField(const QByteArray &text, qsizetype from)
{
    const char *data = text.constData();
    const qsizetype size = text.size();
    qsizetype at = from + 4;
    while (at < size) {
        const void *colon = std::memchr(data + at, ':', size_t(size - at));
        if (!colon)
            return -1;
        at = static_cast<const char *>(colon) - data;
        const char *w = data + at - 4;
        if (isLetter(w[0], 'f') && isLetter(w[1], 'r') && isLetter(w[2], 'o') && isLetter(w[3], 'm'))
            return at - 4;
        ++at;
    }
    return -1;
}

DredgeRead MessageRunReader::next(QByteArray &message)
{
    message.clear();
    if (m_done)
        return DredgeRead::End;
    for (;;) {
        if (m_pos >= m_line.size()) {
            bool ended = false;
            const DredgeRead got = m_lines.readLine(m_line, &ended);
            if (got == DredgeRead::Pending)
                return got;
            if (got == DredgeRead::End) {
                m_done = true;
                if (!m_started || m_lines.failed())
                    return DredgeRead::End;
                return handOut(message);
            }
            if (ended)
                m_line += "\r\n";
            m_pos = 0;
        }
        const qsizetype at = indexOfFromField(m_line, m_pos);
        if (at < 0) {
            if (m_started)
                append(m_line.constData() + m_pos, m_line.size() - m_pos);
            m_pos = m_line.size();
            continue;
        }
        const bool hadOne = m_started;
        DredgeRead piece = DredgeRead::Ready;
        if (hadOne) {
            append(m_line.constData() + m_pos, at - m_pos);
            piece = handOut(message);
        }
        m_started = true;
        append(kFromField.constData(), kFromField.size());
        m_pos = at + kFromField.size();
        if (hadOne)
            return piece;
    }
}
