#include "MailLook.h"

namespace {

// "Name:" at the line's start, the name one or more printable characters other than space and colon.
qsizetype fieldNameSize(QByteArrayView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ':')
            return i;
        if (c <= ' ' || c > '~')
            return 0;
    }
    return 0;
}

bool isFromName(QByteArrayView name)
{
    return name.size() == 4 && QByteArrayView("from").compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

void MailLook::startBlock()
{
    m_inBlock = true;
    m_fields = 0;
    m_hasFrom = false;
}

void MailLook::endBlock()
{
    m_inBlock = false;
    m_mail = m_mail || m_hasFrom;
}

void MailLook::addLine(QByteArrayView line)
{
    if (m_mail && m_sawSeparator)
        return; // nothing more to learn
    const bool empty = line.isEmpty();
    if (m_inBlock) {
        if (empty) {
            if (!(m_atTop && m_fields == 0))
                endBlock();
            m_previousEmpty = true;
            return;
        }
        m_atTop = false;
        if (m_fields > 0 && (line[0] == ' ' || line[0] == '\t'))
            return;
        if (const qsizetype name = fieldNameSize(line); name > 0) {
            ++m_fields;
            m_hasFrom = m_hasFrom || isFromName(line.first(name));
            return;
        }
        // Anything else ends the block unfinished: it was no header.
        m_inBlock = false;
    }
    m_atTop = false;
    if (m_previousEmpty && line.startsWith("From ")) {
        m_sawSeparator = true;
        m_previousEmpty = false;
        startBlock();
        return;
    }
    m_previousEmpty = empty;
}

void MailLook::end()
{
    if (m_inBlock)
        endBlock();
}

bool MailLook::looksLikeMail(QByteArrayView text)
{
    MailLook look;
    qsizetype at = 0;
    while (at <= text.size() && !look.isMail()) {
        qsizetype lineEnd = text.indexOf(QByteArrayView("\r\n"), at);
        if (lineEnd < 0)
            lineEnd = text.size();
        look.addLine(text.sliced(at, lineEnd - at));
        at = lineEnd + 2;
    }
    look.end();
    return look.isMail();
}
