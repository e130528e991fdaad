#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// What a dredge reader's call gives: a line or message, nothing yet (a chunk was read and the caller
// should let the event loop run before it asks again), the end of the stream, or a message over the
// ceiling that was read and dropped (the message given is empty).
enum class DredgeRead { Ready, Pending, End, TooLong };

// Reads a byte stream line by line in fixed-size chunks, so that only the current line is held.
// CR, LF, CR LF and CR CR LF (a CR LF text written again in text mode) each end a line, also when split
// between two chunks. A line longer than the limit is cut to it, and the rest of that line is read and
// dropped. UTF-8 byte-order marks where a line begins are dropped.
class DredgeLineReader {
public:
    // Far above any mail line (998 octets), and small enough that a file without line ends costs
    // no more than this.
    static constexpr qsizetype kDefaultLineLimit = 1024 * 1024;
    static constexpr qsizetype kDefaultChunkSize = 64 * 1024;
    // A line that reaches this length gets room for the rest of the stream at once, and for a CR LF.
    static constexpr qsizetype kLongLine = 1024 * 1024;

    explicit DredgeLineReader(QIODevice *device, qsizetype chunkSize = kDefaultChunkSize,
                              qsizetype lineLimit = kDefaultLineLimit);

    // Ready gives the next line, without its line end; ended tells whether a line end followed it
    // (false only for a last line without one). Pending comes after every chunk read from the device,
    // so no call reads more than one chunk. A read error ends the stream: failed() is then true.
    DredgeRead readLine(QByteArray &line, bool *ended = nullptr);

    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }
    // Bytes taken from the device so far.
    qint64 consumed() const { return m_consumed; }
    // Bytes of the stream before the first one not yet read as part of a line: after a line, where
    // the next begins.
    qint64 position() const { return m_consumed - (m_buffer.size() - m_pos); }

private:
    bool fill();
    void passLineEnd(qsizetype at);
    DredgeRead take(QByteArray &line, bool *ended, bool lineEnded);

    QIODevice *m_device;
    qsizetype m_chunkSize;
    qsizetype m_lineLimit;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    QByteArray m_line;     // the line read so far, at most the limit
    bool m_inLine = false; // some of a line has been read
    qint64 m_consumed = 0;
    bool m_eof = false;
    bool m_failed = false;
    // The last line's end reached the chunk's end: a CR, or CR CR, that LF may still follow.
    enum class LineEnd { Done, Cr, CrCr };
    LineEnd m_lineEnd = LineEnd::Done;
    QString m_error;
};
