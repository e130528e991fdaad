#pragma once

#include "DredgeLineReader.h"

#include <QByteArray>
#include <QByteArrayView>

// The message a reader of a file is reading: its first bytes are kept, as many as are asked for, and the
// rest only counted, so that a message of hundreds of megabytes costs no more memory, nor time to grow,
// than one of a few. A message over the limit is handed out as TooLong.
class BoundedMessage {
public:
    BoundedMessage(qint64 limit, qsizetype kept) : m_limit(limit), m_kept(kept) {}

    void append(QByteArrayView bytes) { add(bytes, bytes.size()); }
    // Appends what other holds, which starts again.
    void take(BoundedMessage &other);
    // Drops the last n bytes appended.
    void chop(qsizetype n);
    void clear();
    // The bytes kept.
    const QByteArray &text() const { return m_text; }
    // Bytes appended so far.
    qint64 size() const { return m_size; }
    // Ready with the bytes kept in message and the message's size in size, or TooLong with message
    // empty; either way it starts again.
    DredgeRead handOut(QByteArray &message, qint64 &size);

private:
    // Appends size bytes, of which start holds the first ones (as many as this keeps, or all).
    void add(QByteArrayView start, qint64 size);

    QByteArray m_text;
    qint64 m_size = 0;
    qint64 m_limit;
    qsizetype m_kept;
    bool m_tooLong = false;
};
