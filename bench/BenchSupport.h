#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <ctime>

// Points the program's folders at a throw-away home, before anything asks for them.
inline QTemporaryDir *benchHome()
{
    auto *dir = new QTemporaryDir;
    qputenv("HOME", dir->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir->path() + QStringLiteral("/.config")).toLocal8Bit());
    return dir;
}

// A memory figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"), in KiB; -1 when unknown.
inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return std::atol(line.mid(qstrlen(field)).trimmed().constData());
    return -1;
}

// CPU time the calling thread has used, in seconds.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time the whole process (every thread) has used, in seconds.
inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Peak resident memory of the process so far, in KiB.
inline long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

// Lets the peak start again from the memory in use now; false where the system does not allow it.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The longest time the event loop went without a turn while the meter runs: a timer asks for a turn
// every 5 ms and the gaps between the turns are measured.
class PauseMeter {
public:
    PauseMeter()
    {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_tick.start();
    }
    // The gap still open counts too.
    qint64 longest() const { return m_tick.isActive() ? std::max(m_longest, m_since.elapsed()) : m_longest; }
    void stop()
    {
        m_longest = longest();
        m_tick.stop();
    }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the event loop until done() holds, asking every 5 ms.
inline void waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
}

// What the window did: the seconds until done, and its longest pause meanwhile.
struct WindowFigures {
    double seconds = 0;
    qint64 longestPauseMs = 0;
};

// Runs command from the event loop, as a key press would, and waits until done() holds.
inline WindowFigures throughWindow(QObject *context, const std::function<void()> &command,
                                   const std::function<bool()> &done)
{
    WindowFigures f;
    QElapsedTimer clock;
    PauseMeter pauses;
    bool ran = false;
    QTimer::singleShot(0, context, [&] {
        clock.start();
        command();
        ran = true;
    });
    waitFor([&] { return ran && done(); });
    f.seconds = clock.nsecsElapsed() / 1e9;
    pauses.stop();
    f.longestPauseMs = pauses.longest();
    return f;
}
