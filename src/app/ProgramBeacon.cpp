#include "app/ProgramBeacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Address {
    sockaddr_un address{};
    socklen_t size = 0;
};

// The same folder reached through another spelling (a linked home) gives the same name.
Address addressFor(const QString &folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray name = "Quorvane-run/" + QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex();
    Address a;
    a.address.sun_family = AF_UNIX;
    // An abstract name: a NUL first, then the name, its length given by the size alone.
    std::memcpy(a.address.sun_path + 1, name.constData(), size_t(name.size()));
    a.size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    return a;
}

} // namespace

ProgramBeacon::ProgramBeacon() = default;

ProgramBeacon::~ProgramBeacon()
{
    release();
}

bool ProgramBeacon::hold(const QString &folder)
{
    release();
    const Address a = addressFor(folder);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&a.address), a.size) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_looks = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_looks.get(), &QSocketNotifier::activated, m_looks.get(), [fd] {
        for (int look; (look = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            ::close(look);
    });
    return true;
}

void ProgramBeacon::release()
{
    m_looks.reset();
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
}

bool ProgramBeacon::heldByThisUser(const QString &folder)
{
    const Address a = addressFor(folder);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool held = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&a.address), a.size) == 0) {
        // The listener's credentials, as they were when it began to listen; no answer is needed.
        struct ucred credentials {};
        socklen_t size = sizeof credentials;
        held = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
    } else {
        held = errno == EAGAIN;
    }
    ::close(fd);
    return held;
}
