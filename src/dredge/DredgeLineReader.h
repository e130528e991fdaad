#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Reads a byte stream line by line in fixed-size chunks, so that only the current line is held.
// CR, LF and CR LF each end a line, also when a CR LF is split between two chunks.
class DredgeLineReader {
public:
    explicit DredgeLineReader(QIODevice *device, qsizetype chunkSize = 64 * 1024);

    // The next line, without its line end; false when the stream holds no more. ended tells whether a
    // line end followed the line (false only for a last line without one). A read error ends the
    // stream: failed() is then true.
    bool readLine(QByteArray &line, bool *ended = nullptr);

    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }
    // Bytes taken from the device so far.
    qint64 consumed() const { return m_consumed; }

private:
    bool fill();

    QIODevice *m_device;
    qsizetype m_chunkSize;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLf = false; // the last line ended with CR at the end of a chunk
    QString m_error;
};
