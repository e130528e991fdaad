#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a document file a piece at a time, so that a window reads a large one across turns of its event
// loop. Only a regular file is opened: a pipe or a device would wait, with every window frozen, for
// something to write to it. A file that cannot be opened or read, or that ends short of the size it had
// when opened, fails; what it grew by meanwhile is not read.
class DocumentFileReader {
public:
    static constexpr qint64 kPiece = 8 * 1024 * 1024;

    explicit DocumentFileReader(const QString &path);

    // False, with the reason in errorString(), when the file cannot be read at all.
    bool open();
    // Reads at most the next bytes of the file; true once it is read whole or has failed.
    bool readSome(qint64 bytes = kPiece);
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }
    // The share of the file read so far, 0 to 100.
    double progress() const;
    QByteArray takeBytes() { return std::move(m_bytes); }

private:
    bool fail(const QString &reason);

    QString m_path;
    QFile m_file;
    QByteArray m_bytes;
    qint64 m_read = 0;
    bool m_done = false;
    bool m_failed = false;
    QString m_error;
};
