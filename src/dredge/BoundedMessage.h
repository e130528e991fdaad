#pragma once

#include "DredgeLineReader.h"

#include <QByteArray>
#include <QByteArrayView>

// The message a reader of a file has read so far, kept only while it stays within a limit: past it
// the text is let go as it is read, and the message is handed out as TooLong.
class BoundedMessage {
public:
    explicit BoundedMessage(qint64 limit) : m_limit(limit) {}

    void append(QByteArrayView bytes);
    void chop(qsizetype n) { m_text.chop(n); }
    void clear();
    // Ready with the message in message, or TooLong with message empty; either way it starts again.
    DredgeRead handOut(QByteArray &message);

private:
    QByteArray m_text;
    qint64 m_limit;
    bool m_tooLong = false;
};
