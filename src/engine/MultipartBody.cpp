#include "MultipartBody.h"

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

qsizetype MultipartBody::closedAt()
{
    if (m_whole)
        return m_body.size();
    for (qsizetype at = findDelimiter(0); at >= 0; at = findDelimiter(at + m_delimiter.size())) {
        const QStringView after = m_body.sliced(at + m_delimiter.size());
        if (after.startsWith(u"--")) {
            const qsizetype end = after.indexOf(QLatin1Char('\n'));
            return end < 0 ? m_body.size() : at + m_delimiter.size() + end + 1;
        }
    }
    return m_body.size();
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
            if (c == lineFeed || c.toCaseFolded() != m_delimiter.at(i))
                break;
        }
        if (i == m_delimiter.size())
            return line;
        const qsizetype end = m_body.indexOf(lineFeed, line + i);
        line = end < 0 ? -1 : end + 1;
    }
    return -1;
}
