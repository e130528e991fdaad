#pragma once

#include "HeaderBlock.h"

#include <QByteArrayView>

// Tells, a line at a time, whether a text looks like mail: a header block that heads a message (see
// HeaderBlock) right after a mailbox separator line (one that begins "From ", first or after an empty
// line) and the message's own envelope lines ("From ", or ">From " with any number of ">"), whatever
// its From: says, or one at the text's top (after any empty lines and escaped envelope lines) whose
// From: holds an address. A
// header block is lines of "Name: value" (a name of printable characters without space or colon) and
// their folded lines, up to an empty line or the text's end. A "from:" inside prose, a From: line
// followed by anything else, or a block at the top whose From: names no address over a list is no such
// block.
class MailLook {
public:
    // One line, without its line end.
    void addLine(QByteArrayView line);
    // The text has ended: a block still open ends with it.
    void end();

    bool isMail() const { return m_mail; }

    // Whether text, with CR LF line ends, looks like mail.
    static bool looksLikeMail(QByteArrayView text);

private:
    void startBlock();
    void endBlock();

    bool m_mail = false;
    bool m_inBlock = true;         // a block may stand at the top
    bool m_atTop = true;           // no line but empty ones so far
    bool m_afterSeparator = false; // the block began after a separator line
    HeaderBlock m_block;           // the block being read
    bool m_previousEmpty = true;
};
