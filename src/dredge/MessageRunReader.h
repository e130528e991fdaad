#pragma once

#include "BoundedMessage.h"
#include "DredgeLineReader.h"
#include "text/TextUtil.h"

#include <QByteArray>

class QIODevice;

// Hands out the messages of a text that holds several, one at a time: each runs from one "From:"
// (found ignoring case, wherever it stands) to the next and is handed out with "From:" in front. The
// text before the first "From:" is dropped. Line ends become CR LF.
class MessageRunReader {
public:
    explicit MessageRunReader(QIODevice *device, qsizetype chunkSize = DredgeLineReader::kDefaultChunkSize,
                              qint64 messageLimit = TextUtil::kMessageCeiling);

    // Ready gives the next message; Pending after every chunk read; End when none is left or the
    // device failed (failed() then tells); TooLong in place of a message over the message limit, whose
    // text is dropped as it is read.
    DredgeRead next(QByteArray &message);

    bool failed() const { return m_lines.failed(); }
    QString errorString() const { return m_lines.errorString(); }
    qint64 consumed() const { return m_lines.consumed(); }

    // Position of the first "From:" in text at or after from, ignoring case; -1 when there is none.
    static qsizetype indexOfFromField(const QByteArray &text, qsizetype from);

private:
    DredgeLineReader m_lines;
    QByteArray m_line;
    qsizetype m_pos = 0;
    BoundedMessage m_current; // the message read so far
    bool m_started = false;
    bool m_done = false;
};
