#include "MultipartBody.h"

namespace {
// Whether c folds to folded, a character already folded. Most characters of a delimiter are written as
// it was: told without folding them, as folding a folded one gives it again.
bool sameFolded(QChar c, QChar folded)
{
    return c == folded || c.toCaseFolded() == folded;
}
} // namespace

MultipartBody::MultipartBody(QStringView body, QStringView boundary)
    : m_body(body), m_delimiter(QStringLiteral("--") + boundary.toString()), m_whole(boundary.isEmpty())
{
    for (QChar &c : m_delimiter)
        c = c.toCaseFolded();
    m_at = m_whole ? 0 : findDelimiter(0);
}

bool MultipartBody::next(QStringView *part)
{
    if (m_at < 0)
        return false;
    const qsizetype start = m_whole ? 0 : m_at + m_delimiter.size();
    m_at = m_whole ? -1 : findDelimiter(start);
    *part = m_body.sliced(start, (m_at < 0 ? m_body.size() : m_at) - start);
    return true;
}

QStringView MultipartBody::endAtClose()
{
    m_body = m_body.first(closedAt());
    // The first delimiter, found already, stands at the closing one's line or above it: it stays.
    return m_body;
}

qsizetype MultipartBody::closedAt()
{
    if (m_whole)
        return m_body.size();
    // Looked for from the end, where it stands: a body costs its epilogue, not a second pass. Of two
    // closing lines the last is taken, which keeps more of the text, never less.
    const QChar lineFeed = QLatin1Char('\n');
    for (qsizetype end = m_body.size();;) {
        const qsizetype line = end == 0 ? 0 : m_body.lastIndexOf(lineFeed, end - 1) + 1;
        const QStringView text = m_body.sliced(line, end - line);
        qsizetype i = 0;
        for (; i < m_delimiter.size() && i < text.size(); ++i) {
            ++m_compared;
            if (!sameFolded(text.at(i), m_delimiter.at(i)))
                break;
        }
        if (i == m_delimiter.size() && text.sliced(i).startsWith(u"--"))
            return end < m_body.size() ? end + 1 : end;
        if (line == 0)
            return m_body.size();
        end = line - 1;
    }
}

qsizetype MultipartBody::findDelimiter(qsizetype from)
{
    const QChar lineFeed = QLatin1Char('\n');
    qsizetype line = from;
    if (line > 0 && m_body.at(line - 1) != lineFeed) {
        line = m_body.indexOf(lineFeed, from);
        line = line < 0 ? -1 : line + 1;
    }
    while (line >= 0 && line < m_body.size()) {
        qsizetype i = 0;
        for (; i < m_delimiter.size() && line + i < m_body.size(); ++i) {
            const QChar c = m_body.at(line + i);
            ++m_compared;
            if (c == lineFeed || !sameFolded(c, m_delimiter.at(i)))
                break;
        }
        if (i == m_delimiter.size())
            return line;
        const qsizetype end = m_body.indexOf(lineFeed, line + i);
        line = end < 0 ? -1 : end + 1;
    }
    return -1;
}
