#include "MailLook.h"

void MailLook::startBlock()
{
    m_inBlock = true;
    m_afterSeparator = true;
    m_block.clear();
}

// A separator line makes a mailbox; at the top, only a From: with an address tells a message from a
// list headed "From: the marketing desk".
void MailLook::endBlock()
{
    m_inBlock = false;
    m_mail = m_mail || (m_block.headsMessage() && (m_afterSeparator || m_block.fromHasAddress()));
}

void MailLook::addLine(QByteArrayView line)
{
    if (m_mail)
        return; // nothing more to learn
    const bool empty = line.isEmpty();
    if (m_inBlock) {
        if (empty) {
            if (!(m_atTop && m_block.fields() == 0))
                endBlock();
            m_previousEmpty = true;
            return;
        }
        m_atTop = false;
        // Between a separator, or the text's top, and the header it heads stand the message's envelope
        // lines, if any; a bare "From " at the top is itself the separator.
        if (m_block.fields() == 0 && HeaderBlock::isEnvelopeLine(line) && (m_afterSeparator || line[0] == '>'))
            return;
        if (m_block.addLine(line))
            return;
        // Anything else ends the block unfinished: it was no header.
        m_inBlock = false;
    }
    m_atTop = false;
    if (m_previousEmpty && line.startsWith("From ")) {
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
