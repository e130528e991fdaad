#pragma once

#include "HeaderBlock.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Reads on, a line at a time, from under a header block that may head a message, to where the next
// message may begin: a header block that heads one (see HeaderBlock), under a break, a marker or any
// line that is no field of it, outside the parts of the multipart message the block above heads (before
// its closing delimiter). Such a place is known only once its block ends; from there the reading goes on
// as from under that block. Each line is looked at once.
class NextStartScan {
public:
    // Begins under head, the block the lines that follow are what it heads.
    void reset(const HeaderBlock &head);
    // The next line, at index (the caller's count of the lines read since reset). Gives the index of the
    // first line of a block that begins the next message, once this line shows that block has ended.
    std::optional<qint64> add(QByteArrayView line, qint64 index);
    // The text has ended: a block still open that heads a message begins one.
    std::optional<qint64> end();

private:
    std::optional<qint64> blockEnded();

    QByteArray m_close; // the closing delimiter of the parts of the message begun; empty: none or passed
    bool m_inBlock = false;
    qint64 m_blockAt = 0;
    HeaderBlock m_block;
};
