#include "DredgeLineReader.h"

#include <QIODevice>

#include <utility>

DredgeLineReader::DredgeLineReader(QIODevice *device, qsizetype chunkSize, qsizetype lineLimit)
    : m_device(device), m_chunkSize(chunkSize > 0 ? chunkSize : 1), m_lineLimit(qMax<qsizetype>(lineLimit, 0))
{
}

bool DredgeLineReader::fill()
{
    if (m_eof)
        return false;
    m_buffer.resize(m_chunkSize);
    const qint64 got = m_device->read(m_buffer.data(), m_chunkSize);
    if (got < 0) {
        m_failed = true;
        m_error = m_device->errorString();
    }
    if (got <= 0) {
        m_buffer.clear();
        m_pos = 0;
        m_eof = true;
        return false;
    }
    m_buffer.resize(got);
    m_pos = 0;
    m_consumed += got;
    return true;
}

DredgeRead DredgeLineReader::take(QByteArray &line, bool *ended, bool lineEnded)
{
    // Editors put a byte-order mark in front of each file they save, and files joined by cat or copy /b
    // keep them: wherever a line begins, one is no text.
    static const QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
    qsizetype marks = 0;
    while (QByteArrayView(m_line).sliced(marks).startsWith(kByteOrderMark))
        marks += kByteOrderMark.size();
    if (marks > 0)
        m_line.remove(0, marks);
    line.swap(m_line);
    m_line.resize(0);
    m_inLine = false;
    if (ended)
        *ended = lineEnded;
    return DredgeRead::Ready;
}

// Past the line end that the CR before at began: alone, with LF, or with CR LF (a CR LF text written again
// in text mode, which editors show as one line end). What the chunk does not show is looked for in the
// next one.
void DredgeLineReader::passLineEnd(qsizetype at)
{
    const qsizetype size = m_buffer.size();
    const char *bytes = m_buffer.constData();
    m_pos = at;
    if (at >= size) {
        m_lineEnd = LineEnd::Cr;
    } else if (bytes[at] == '\n') {
        m_pos = at + 1;
    } else if (bytes[at] == '\r') {
        if (at + 1 >= size) {
            m_pos = size;
            m_lineEnd = LineEnd::CrCr;
        } else if (bytes[at + 1] == '\n') {
            m_pos = at + 2;
        }
    }
}

DredgeRead DredgeLineReader::readLine(QByteArray &line, bool *ended)
{
    for (;;) {
        if (m_pos >= m_buffer.size()) {
            if (fill())
                return DredgeRead::Pending;
            // The second CR of CR CR at the stream's end ended an empty line.
            if (std::exchange(m_lineEnd, LineEnd::Done) == LineEnd::CrCr && !m_failed)
                return take(line, ended, true);
            if (m_inLine && !m_failed)
                return take(line, ended, false);
            m_line.clear();
            m_inLine = false;
            return DredgeRead::End;
        }
        // A line end that the chunk's end cut.
        switch (std::exchange(m_lineEnd, LineEnd::Done)) {
        case LineEnd::Done:
            break;
        case LineEnd::Cr:
            passLineEnd(m_pos);
            continue;
        case LineEnd::CrCr:
            if (m_buffer.at(m_pos) != '\n') {
                // The first CR was a line end alone; the second ends an empty line, with what follows it.
                m_lineEnd = LineEnd::Cr;
                return take(line, ended, true);
            }
            ++m_pos;
            continue;
        }
        const char *begin = m_buffer.constData() + m_pos;
        const char *end = m_buffer.constData() + m_buffer.size();
        const char *p = begin;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        const qsizetype room = m_lineLimit - m_line.size();
        if (room > 0) {
            const qsizetype n = qMin<qsizetype>(p - begin, room);
            if (m_line.size() + n > m_line.capacity() && m_line.size() >= kLongLine) {
                // A line of tens of megabytes would be copied whole each time it outgrew its room: room
                // for what the stream still holds, up to the limit, and a CR LF to end it, is made once.
                const qint64 left = qMax<qint64>(0, m_device->size() - m_consumed) + (end - begin);
                m_line.reserve(qsizetype(qMin<qint64>(m_lineLimit, m_line.size() + left)) + 2);
            }
            m_line.append(begin, n);
        }
        m_inLine = true;
        if (p == end) {
            m_pos = m_buffer.size();
            continue;
        }
        m_pos = (p - m_buffer.constData()) + 1;
        if (*p == '\r')
            passLineEnd(m_pos);
        return take(line, ended, true);
    }
}
