#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The lock of a running program, taken in its run folder as the program takes it. Listening, it also
// has a socket where the program's belongs that takes connections and never answers: a program that
// is busy, stopped or still starting. Without, a program that no longer listens.
class HeldLock {
public:
    explicit HeldLock(const QString &folder, bool listening = false)
    {
        m_lock = ::open(QFile::encodeName(folder + QStringLiteral("/lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot take the lock");
        if (!listening)
            return;
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/socket"));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path)
            qFatal("the folder is too deep for a socket");
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::unlink(path.constData());
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0)
            qFatal("cannot listen");
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    ~HeldLock() { release(); }

    // Takes the connections that wait and holds them without a word; returns how many it holds.
    int holdWaiting()
    {
        for (int fd; m_listener >= 0 && (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            m_held << fd;
        return int(m_held.size());
    }

    // The program ends: the kernel frees its lock and drops its connections.
    void release()
    {
        for (int fd : std::as_const(m_held))
            ::close(fd);
        m_held.clear();
        if (m_listener >= 0)
            ::close(m_listener);
        if (m_lock >= 0)
            ::close(m_lock);
        m_listener = m_lock = -1;
    }

private:
    int m_lock = -1;
    int m_listener = -1;
    QList<int> m_held;
};
