#pragma once

#include "BoundedMessage.h"
#include "DredgeLineReader.h"
#include "text/TextUtil.h"

#include <QByteArray>

class QIODevice;

// Hands out the messages of a mailbox file one at a time, holding no more than the current message.
// A message starts at a line that begins with "From " (exactly so, case-sensitive) at the start of the
// file or after an empty line. A piece is the text between two such separators with every line end made
// CR LF: it begins with the rest of its "From " line, and the empty line and the line end before the
// next "From " belong to no piece. The first piece is what stands before the first separator (empty
// when the file begins with "From ").
class MboxReader {
public:
    explicit MboxReader(QIODevice *device, qsizetype chunkSize = DredgeLineReader::kDefaultChunkSize,
                        qint64 messageLimit = TextUtil::kMessageCeiling);

    // Ready gives the next piece; Pending after every chunk read; End when none is left or the device
    // failed (failed() then tells); TooLong in place of a piece over the message limit, whose text is
    // dropped as it is read.
    DredgeRead next(QByteArray &message);

    bool failed() const { return m_lines.failed(); }
    QString errorString() const { return m_lines.errorString(); }
    qint64 consumed() const { return m_lines.consumed(); }

private:
    DredgeRead takeLine(QByteArray &line, bool &ended);

    DredgeLineReader m_lines;
    int m_leadingEmptyLines = 2; // the file is read as if two line ends stood before it
    bool m_afterEmptyLine = false; // an empty line was read; the next line may start a message
    BoundedMessage m_message;      // the piece read so far
    bool m_done = false;
};
