#include "MboxReader.h"

namespace {
const QByteArray kCrLf("\r\n");
const QByteArray kSeparator("From ");
} // namespace

MboxReader::MboxReader(QIODevice *device, qsizetype chunkSize) : m_lines(device, chunkSize) {}

bool MboxReader::takeLine(QByteArray &line, bool &ended)
{
    if (m_havePeek) {
        m_havePeek = false;
        line.swap(m_peek);
        ended = m_peekEnded;
        return true;
    }
    if (m_leadingEmptyLines > 0) {
        --m_leadingEmptyLines;
        line.clear();
        ended = true;
        return true;
    }
    return m_lines.readLine(line, &ended);
}

bool MboxReader::next(QByteArray &message)
{
    message.clear();
    if (m_done)
        return false;
    message.swap(m_nextStart);
    QByteArray line;
    bool ended = false;
    while (takeLine(line, ended)) {
        if (line.isEmpty() && ended) {
            QByteArray following;
            bool followingEnded = false;
            if (takeLine(following, followingEnded)) {
                if (following.startsWith(kSeparator)) {
                    // The line end of the line before the empty one belongs to the separator.
                    message.chop(2);
                    m_nextStart = following.mid(kSeparator.size());
                    if (followingEnded)
                        m_nextStart += kCrLf;
                    return true;
                }
                m_peek.swap(following);
                m_peekEnded = followingEnded;
                m_havePeek = true;
            }
        }
        message += line;
        if (ended)
            message += kCrLf;
    }
    m_done = true;
    if (m_lines.failed()) {
        message.clear();
        return false;
    }
    return true;
}
