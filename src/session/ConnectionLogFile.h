#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// The day's connection-log file of a window. Lines wait until the window's next update and then go to
// their file together, one write a file (a batch that spans midnight goes to two), so that a burst of
// lines costs a write a few times a second, not an open and a close each. The writes are the writer
// of the logs' (LogWriter), in the order they were handed over: a file on a share whose server stopped
// delays the log, never the window. The file stays open between batches until close(); one the user
// removed or renamed meanwhile is opened again by its name. A batch is written whole or not at all: one
// that cannot be written costs its lines alone and leaves the file as it was. The first batch lost is
// said in the error log (and to the one told, if any); the batches lost after it (a full disk refuses
// every one, as does a FIFO in the file's place) are not, until a batch is written again.
class ConnectionLogFile {
public:
    ConnectionLogFile();
    ConnectionLogFile(const ConnectionLogFile &) = delete;
    ConnectionLogFile &operator=(const ConnectionLogFile &) = delete;
    // Hands over what waits, and the file is closed after it.
    ~ConnectionLogFile();

    // Keeps line (UTF-8) for the file of when's day in folder until the next write().
    void add(const QString &folder, const QDateTime &when, const QString &line);
    // Hands the lines waiting to the writer, which appends them to their files in order.
    void write();
    // Writes what waits and waits until it is written: false when any of it was lost. Off the window's
    // thread only.
    bool flush();
    // One line at once, waited for: add(), then flush(). Off the window's thread only.
    bool append(const QString &folder, const QDateTime &when, const QString &line);
    // Hands over what waits; the writer closes the file after it.
    void close();
    // As the writer left them after the last batch it wrote.
    bool isOpen() const;
    // Whether the last batch written was lost, and why.
    bool failing() const;
    QString failure() const;
    // told is called on receiver's thread with the failure when a batch is lost after one that was not
    // (the loss the error log is told of), unless this file or receiver went first.
    void setTold(QObject *receiver, std::function<void(const QString &failure)> told);

    struct State;

private:
    // Lines in a row for one file.
    struct Batch {
        QString path;
        QByteArray text;
        int lines = 0;
    };

    QList<Batch> m_waiting;
    // The path of the last line's folder and day, so that a burst does not build it for every line.
    QString m_lastFolder;
    QDate m_lastDay;
    QString m_lastPath;
    // The open file and what the writer found, shared with the writer's appends.
    std::shared_ptr<State> m_state;
};
