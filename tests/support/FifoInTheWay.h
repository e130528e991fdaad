#pragma once
// A FIFO where the program keeps a file of its own, as a log collector or a sync tool leaves one. An
// open of it that waits for the other end would hang the test: every bound (far above any machine's
// slowness) a guard looks whether something waits in such an open, and if so opens the other end
// itself for a moment, so that the test goes on and fails on blocked() instead of hanging. A reader
// let through that way reads nothing; a writer's write fails (SIGPIPE is ignored while it lives).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TimeBound.h"

class FifoInTheWay {
public:
    explicit FifoInTheWay(const QString &path, qint64 boundMs = TimeBound::ms(10000))
        : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) != 0)
            qFatal("cannot make the FIFO %s", m_path.constData());
        m_oldHandler = std::signal(SIGPIPE, SIG_IGN);
        m_guard = std::thread([this, boundMs] {
            std::unique_lock lock(m_mutex);
            while (!m_wake.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_done; }))
                letThrough();
        });
    }
    FifoInTheWay(const FifoInTheWay &) = delete;
    FifoInTheWay &operator=(const FifoInTheWay &) = delete;
    ~FifoInTheWay()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_guard.join();
        if (m_readEnd >= 0)
            ::close(m_readEnd);
        std::signal(SIGPIPE, m_oldHandler);
    }

    // A reader that listens, as a log collector does: a writer's open then needs no wait.
    void keepReadEnd()
    {
        const std::lock_guard lock(m_mutex);
        m_readEnd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_readEnd < 0)
            qFatal("cannot open the FIFO's read end");
    }

    // Something waited in an open of the FIFO for the bound.
    bool blocked() const { return m_blocked; }
    // Still a FIFO at its path: nothing was put in its place.
    bool inPlace() const
    {
        struct stat info {};
        return ::lstat(m_path.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

private:
    void letThrough()
    {
        // A reader waits for a writer, and counts as a reader while it waits (the test's own read end
        // would count too); a writer waits for a reader, and counts as a writer: a read of an empty
        // FIFO with a writer says "try again", without one "end of file".
        if (m_readEnd < 0) {
            const int w = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (w >= 0) {
                m_blocked = true;
                ::close(w);
            }
        }
        const int r = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (r >= 0) {
            char c;
            if (::read(r, &c, 1) != 0)
                m_blocked = true;
            ::close(r);
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    int m_readEnd = -1;
    std::atomic<bool> m_blocked{false};
    void (*m_oldHandler)(int) = nullptr;
    std::thread m_guard;
};
