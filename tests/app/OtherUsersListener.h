#pragma once
// A socket that another user (nobody) listens at, from a child process of the test: at a name in
// Linux's abstract socket namespace or at a path, with its queue filled or each connection taken.
// Needs root to become nobody. The child ends with the object, or with the test.

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class OtherUsersListener {
public:
    static constexpr uid_t kNobody = 65534;
    enum class Way { FullQueue, Accepting };

    // address: a path, or a NUL and then an abstract name.
    OtherUsersListener(const QByteArray &address, Way way)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls from here: the test's other threads are not in this process.
            ::close(ready[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const size_t length = std::min(size_t(address.size()), sizeof a.sun_path - 1);
            std::memcpy(a.sun_path, address.constData(), length);
            const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + length + (address.startsWith('\0') ? 0 : 1));
            const auto *at = reinterpret_cast<const sockaddr *>(&a);
            const bool nobody = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0
                && ::setresuid(kNobody, kNobody, kNobody) == 0;
            const int fd = nobody ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
            if (fd < 0 || ::bind(fd, at, size) != 0 || ::listen(fd, way == Way::FullQueue ? 0 : SOMAXCONN) != 0)
                ::_exit(1);
            // A queue of backlog 0 takes one connection; the next is turned away.
            for (int i = 0; way == Way::FullQueue && i < 64; ++i) {
                const int look = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (::connect(look, at, size) != 0)
                    break;
            }
            const char one = 1;
            if (::write(ready[1], &one, 1) != 1)
                ::_exit(1);
            for (int taken; way == Way::Accepting;)
                if ((taken = ::accept(fd, nullptr, nullptr)) >= 0)
                    ::close(taken);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char one = 0;
        m_listening = m_child > 0 && ::read(ready[0], &one, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherUsersListener()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    OtherUsersListener(const OtherUsersListener &) = delete;
    OtherUsersListener &operator=(const OtherUsersListener &) = delete;

    bool listening() const { return m_listening; }

private:
    pid_t m_child = -1;
    bool m_listening = false;
};
