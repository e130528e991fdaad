#pragma once

#include "bouncelist/BounceListModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One file, or one pasted or dropped text, read by a DredgeFile on a worker of its own, which hands the
// job what it read: the messages, the ready-made bounces, the log lines and a text of the user's own, in
// the order read. A file on a network mount whose server stopped holds the worker, never the window.
// The worker reads ahead by at most kAhead bytes or kAheadItems items, then waits until the job took
// some. Destroying the reading stops it: nobody joins the worker, which ends when the file system
// answers and hands nothing more on.
class DredgeReading {
public:
    static constexpr qint64 kAhead = 16 * 1024 * 1024;
    static constexpr qsizetype kAheadItems = 4096;

    struct Item {
        enum class Kind { Message, Text, Bounce, Log } kind = Kind::Log;
        QByteArray bytes; // a message's start, or a text
        qint64 size = 0;  // a message's size
        QString address;
        QString status;   // a bounce's status, or a log line
        QDateTime date;
        BounceListModel::DailyLog daily = BounceListModel::DailyLog::Skip;
    };
    // How the reading ended.
    struct End {
        bool opened = false;
        bool failed = false;
        bool skipped = false;
        QString errorString;
    };

    // woken is called on receiver's thread when an item or the end comes in after take() found none.
    DredgeReading(const QString &path, QObject *receiver, std::function<void()> woken);
    DredgeReading(const QByteArray &text, const QString &status, QObject *receiver, std::function<void()> woken);
    ~DredgeReading();
    DredgeReading(const DredgeReading &) = delete;
    DredgeReading &operator=(const DredgeReading &) = delete;

    // The next item read, taken as soon as it is in, woken or not; none while none is in.
    std::optional<Item> take();
    // Every item has been taken and the worker ended: how.
    std::optional<End> ended();

    // The worker's side, shared with it.
    struct Shared;

    QString statusText() const { return m_status; }
    QString fileName() const { return m_name; }
    // What the window says while the worker waits for the file: its name and folder.
    QString waitingText() const { return m_waiting; }
    // Bytes read of the file's size (characters of a text listed are the job's).
    qint64 size() const;
    qint64 done() const;

private:
    void start(std::function<void()> woken, QObject *receiver);

    QString m_status;
    QString m_name;
    QString m_waiting;
    std::shared_ptr<Shared> m_shared;
};
