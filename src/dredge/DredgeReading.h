#pragma once

#include "bouncelist/BounceListModel.h"
#include "engine/BounceVerdict.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

// The files and texts of one run of a dredge, read in the order given by one worker of their own (a
// DredgeFile each), which hands the job what it read: the messages, the ready-made bounces, the log
// lines and a text of the user's own, in the order read, each file or text closed by its end. A file on
// a network mount whose server stopped holds the worker, never the window. The job takes what came in
// as one batch under one lock; the worker reads ahead by at most kAhead bytes or kAheadItems items past
// the batch the job is handing on, then waits until the job takes them. Destroying the reading
// stops it: nobody joins the worker, which ends when the file system answers and hands nothing more on.
class DredgeReading {
public:
    // Some milliseconds of the engine's work: a worker woken on a busy machine may wait that long for a
    // core.
    static constexpr qint64 kAhead = 1024 * 1024;
    static constexpr qsizetype kAheadItems = 512;
    // Files and texts given to the worker before the one whose items are handed on has ended.
    static constexpr qsizetype kSourcesAhead = 64;

    // How the reading of a file or text ended.
    struct End {
        bool opened = false;
        bool failed = false;
        bool skipped = false;
        QString errorString;
    };
    struct Item {
        enum class Kind { Message, Text, Bounce, Log, End } kind = Kind::Log;
        QByteArray bytes; // a message's start, or a text
        qint64 size = 0;  // a message's size
        QString address;
        QString status;   // a bounce's status, or a log line
        QDateTime date;
        BounceListModel::DailyLog daily = BounceListModel::DailyLog::Skip;
        End end;
    };
    // A file or text given to the worker: what the window says of it, and how far it has been read.
    struct Source {
        QString status;
        QString name;
        // What the window says while the worker waits for the file: its name and folder.
        QString waiting;
        // Bytes read of the file's size (characters of a text listed are the job's).
        std::atomic<qint64> size{0};
        std::atomic<qint64> done{0};
        // Steps of the worker's that came back (its open, each read): one that does not come back is
        // a file that does not answer; a file read in many steps that hand nothing on is not.
        std::atomic<qint64> steps{0};
    };

    // woken is called on receiver's thread when an item comes in after take() found none.
    DredgeReading(QObject *receiver, std::function<void()> woken);
    ~DredgeReading();
    DredgeReading(const DredgeReading &) = delete;
    DredgeReading &operator=(const DredgeReading &) = delete;

    // Gives the worker a file, or a text with its status line, to read after those given before.
    // verdict: the settings a bounce is told by while it is read (DredgeFile::setVerdict), or none.
    using Verdict = std::shared_ptr<const BounceVerdict::Settings>;
    std::shared_ptr<const Source> add(const QString &path, Verdict verdict = {});
    std::shared_ptr<const Source> add(const QByteArray &text, const QString &status, Verdict verdict = {});

    // Gives back the batch taken before, all of it handed on (the worker frees it on its own thread),
    // and moves every item read since to batch. None while none is in.
    void take(std::deque<Item> &batch);

    // The worker's side, shared with it.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
