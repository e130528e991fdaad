/*
 * Holds the log in one string with a moving start: append adds at the end and moves m_head past
 * the oldest lines, and compact cuts the skipped part off later. m_ends and m_open let lineCount
 * answer without a scan, so whatever changes m_text or m_head must keep them in step.
 */
#include "session/KeptLog.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// With a bound of at least 1, a count above it means a line end lies ahead, so the newest line is
// never dropped.
KeptLog::KeptLog(int maxLines) : m_maxLines(std::max(maxLines, 1))
{
}

KeptLog::Appended KeptLog::append(const QString &text, const QString &notice)
{
    Appended done;
    if (text.isEmpty())
        return done;
    // A document's last line may lack its end; a new line does not join it.
    if (m_open) {
        m_text += kCrLf;
        ++m_ends;
        m_open = false;
        done.lineEndAdded = true;
    }
    m_text += text;
    m_ends += text.count(QLatin1Char('\n'));
    m_open = !text.endsWith(QLatin1Char('\n'));

    const qsizetype from = m_head;
    while (lineCount() > m_maxLines) {
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_head);
        if (end < 0)
            break;
        if (end > m_head && m_text.at(end - 1) == QLatin1Char('\r'))
            ++done.droppedPairs;
        m_head = end + 1;
        --m_ends;
        ++done.droppedLines;
    }
    done.droppedChars = m_head - from;
    // The first notice stays until clear or setText; later drops neither replace nor repeat it. It
    // does not count towards the bound.
    if (done.droppedLines > 0 && m_notice.isEmpty() && !notice.isEmpty()) {
        m_notice = notice;
        done.noticeAdded = true;
    }
    compact();
    return done;
}

void KeptLog::setText(const QString &text, const QString &notice)
{
    clear();
    qsizetype start = 0;
    // The notice must be followed by CR LF to be recognised; a text that is the notice alone stays
    // an ordinary line.
    if (!notice.isEmpty() && text.startsWith(notice + kCrLf)) {
        m_notice = notice;
        start = notice.size() + kCrLf.size();
    }
    m_text = start > 0 ? text.mid(start) : text;
    m_ends = m_text.count(QLatin1Char('\n'));
    m_open = !m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n'));
}

void KeptLog::clear()
{
    m_notice.clear();
    m_text.clear();
    m_head = 0;
    m_ends = 0;
    m_open = false;
}

QString KeptLog::text() const
{
    // A document's log kept whole is shared, not copied: it may be a million lines.
    if (m_notice.isEmpty() && m_head == 0)
        return m_text;
    const QStringView rest = QStringView(m_text).sliced(m_head);
    if (m_notice.isEmpty())
        return rest.toString();
    QString all;
    all.reserve(m_notice.size() + kCrLf.size() + rest.size());
    all += m_notice;
    all += kCrLf;
    all += rest;
    return all;
}

void KeptLog::compact()
{
    // Waiting until the skipped part is at least half keeps moves cheap: with 600 of 1000
    // characters skipped, 400 are moved.
    if (m_head > 0 && m_head >= m_text.size() - m_head) {
        m_text.remove(0, m_head);
        m_head = 0;
    }
}
