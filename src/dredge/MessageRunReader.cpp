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
    : m_lines(device, chunkSize), m_current(messageLimit)
{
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
                return m_current.handOut(message);
            }
            if (ended)
                m_line += "\r\n";
            m_pos = 0;
        }
        const qsizetype at = indexOfFromField(m_line, m_pos);
        if (at < 0) {
            if (m_started)
                m_current.append(QByteArrayView(m_line).sliced(m_pos));
            m_pos = m_line.size();
            continue;
        }
        const bool hadOne = m_started;
        DredgeRead piece = DredgeRead::Ready;
        if (hadOne) {
            m_current.append(QByteArrayView(m_line).sliced(m_pos, at - m_pos));
            piece = m_current.handOut(message);
        }
        m_started = true;
        m_current.append(kFromField);
        m_pos = at + kFromField.size();
        if (hadOne)
            return piece;
    }
}
