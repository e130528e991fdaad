/*
 * Cuts a mailbox into pieces at "From " lines that follow an empty line. The piece so far and the
 * flag for a held empty line are members, so next() resumes mid-piece after Pending.
 */
#include "MboxReader.h"

namespace {
const QByteArray kCrLf("\r\n");
const QByteArray kSeparator("From ");
} // namespace

MboxReader::MboxReader(QIODevice *device, qsizetype chunkSize, qint64 messageLimit)
    : m_lines(device, chunkSize), m_message(messageLimit)
{
}

DredgeRead MboxReader::takeLine(QByteArray &line, bool &ended)
{
    // The first of the two made-up empty lines leaves the CR LF that chop(2) removes, the second
    // sets m_afterEmptyLine, so "From " on the first line counts as a separator.
    if (m_leadingEmptyLines > 0) {
        --m_leadingEmptyLines;
        line.clear();
        ended = true;
        return DredgeRead::Ready;
    }
    return m_lines.readLine(line, &ended);
}

DredgeRead MboxReader::next(QByteArray &message)
{
    message.clear();
    if (m_done)
        return DredgeRead::End;
    QByteArray line;
    bool ended = false;
    for (;;) {
        const DredgeRead got = takeLine(line, ended);
        if (got == DredgeRead::Pending)
            return got;
        if (got == DredgeRead::End)
            break;
        if (m_afterEmptyLine) {
            m_afterEmptyLine = false;
            if (line.startsWith(kSeparator)) {
                // The line end of the line before the empty one belongs to the separator.
                m_message.chop(2);
                const DredgeRead piece = m_message.handOut(message);
                m_message.append(line.mid(kSeparator.size()));
                if (ended)
                    m_message.append(kCrLf);
                return piece;
            }
            // The held empty line was text: "a", two empty lines, then "From " give the piece "a"
            // CR LF.
            m_message.append(kCrLf);
        }
        if (line.isEmpty() && ended) {
            m_afterEmptyLine = true;
            continue;
        }
        m_message.append(line);
        if (ended)
            m_message.append(kCrLf);
    }
    m_done = true;
    if (m_lines.failed()) {
        m_message.clear();
        return DredgeRead::End;
    }
    // No separator followed, so the held empty line is the last piece's.
    if (m_afterEmptyLine)
        m_message.append(kCrLf);
    return m_message.handOut(message);
}
