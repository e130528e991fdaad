#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

// The day's connection-log file of a window. Lines wait until the window's next update and then go to
// their file together, one write a file (a batch that spans midnight goes to two), so that a burst of
// lines costs a write a few times a second, not an open and a close each. The file stays open between
// batches until close(); one the user removed or renamed meanwhile is opened again by its name. A batch
// is written whole or not at all: one that cannot be written costs its lines alone and leaves the file
// as it was. The first batch lost is said in the error log; the batches lost after it (a full disk
// refuses every one, as does a FIFO in the file's place) are not, until a batch is written again.
class ConnectionLogFile {
public:
    ConnectionLogFile() = default;
    ConnectionLogFile(const ConnectionLogFile &) = delete;
    ConnectionLogFile &operator=(const ConnectionLogFile &) = delete;
    // Writes what waits.
    ~ConnectionLogFile();

    // Keeps line (UTF-8) for the file of when's day in folder until the next write().
    void add(const QString &folder, const QDateTime &when, const QString &line);
    // Appends the lines waiting to their files, in order; false when any of them were lost.
    bool write();
    // One line at once: add(), then write().
    bool append(const QString &folder, const QDateTime &when, const QString &line);
    // Writes what waits, then closes the file.
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    // Whether the last batch was lost, and why.
    bool failing() const { return m_failing; }
    QString failure() const { return m_failure; }

private:
    // Lines in a row for one file.
    struct Batch {
        QString path;
        QByteArray text;
        int lines = 0;
    };
    bool writeBatch(const Batch &batch);
    bool open(const QString &path, QString *error);
    bool stillNamed() const;

    QList<Batch> m_waiting;
    // The path of the last line's folder and day, so that a burst does not build it for every line.
    QString m_lastFolder;
    QDate m_lastDay;
    QString m_lastPath;

    QFile m_file;
    QString m_path; // of the open file
    bool m_created = false; // the open file did not exist before it was opened, and holds no line yet
    bool m_failing = false;
    QString m_failure;
};
