#include "base/LogWriter.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "base/ErrorLog.h"
#include "base/FileLook.h"

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<QString, std::function<void()>>> jobs;
    // Appends handed over, and appends run, since the start.
    quint64 handed = 0;
    quint64 done = 0;
    bool started = false;
};

// Never destroyed: the thread may still be held by a file system when the program's statics go.
Queue &queue()
{
    static Queue *const q = new Queue;
    return *q;
}

void run(Queue &q)
{
    for (;;) {
        std::pair<QString, std::function<void()>> job;
        {
            std::unique_lock<std::mutex> held(q.lock);
            q.changed.wait(held, [&] { return !q.jobs.empty(); });
            job = std::move(q.jobs.front());
            q.jobs.pop_front();
        }
        try {
            FileLook::beforeRead(job.first);
            job.second();
        } catch (...) {
        }
        {
            const std::lock_guard<std::mutex> held(q.lock);
            ++q.done;
        }
        q.changed.notify_all();
    }
}

void finishAtExit()
{
    LogWriter::finish();
}

} // namespace

namespace LogWriter {

void append(const QString &path, std::function<void()> write)
{
    Queue &q = queue();
    bool start = false;
    {
        const std::lock_guard<std::mutex> held(q.lock);
        q.jobs.emplace_back(path, std::move(write));
        ++q.handed;
        start = !std::exchange(q.started, true);
    }
    if (start) {
        std::thread([&q] { run(q); }).detach();
        // A program that ends without finish() (a test) still waits for its lines, within the bound.
        std::atexit(&finishAtExit);
    }
    q.changed.notify_all();
}

bool waitWritten(std::chrono::milliseconds bound)
{
    Queue &q = queue();
    std::unique_lock<std::mutex> held(q.lock);
    // Those handed over meanwhile too: a failure an append says in the error log is one more append.
    return q.changed.wait_for(held, bound, [&] { return q.done == q.handed; });
}

int waiting()
{
    Queue &q = queue();
    const std::lock_guard<std::mutex> held(q.lock);
    return int(q.handed - q.done);
}

bool finish(std::chrono::milliseconds bound)
{
    if (waitWritten(bound))
        return true;
    const int left = waiting();
    if (left > 0)
        ErrorLog::toSystemLog(QStringLiteral("%1 appends to the logs not written: their file system did not answer within %2 s")
                                  .arg(left)
                                  .arg(double(bound.count()) / 1000.0));
    return left == 0;
}

} // namespace LogWriter
