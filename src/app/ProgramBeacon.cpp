#include "app/ProgramBeacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A removal of the mark's folder goes on for a moment (rm -r): the mark is made again once the folder
// has been still this long, or the removal would fail on it.
constexpr int kStillBeforeMakingAgain = 100;

// A handle of a folder of this user alone: a real folder (no link), this user's, closed to everyone
// else. -1 where path is anything else.
int openOwnFolder(const QString &path)
{
    const int handle = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 0777) != 0700) {
        ::close(handle);
        return -1;
    }
    return handle;
}

struct Place {
    int handle = -1;
    QString path;
};

QString standIn()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Quorvane-%1").arg(::geteuid()));
}

// Where a program of this user may keep its mark, first the one it keeps it in where that is its own:
// the stand-in in the temporary folder, which a session without a runtime folder (su -, ssh, cron)
// names too; the runtime folder, where the environment names one or not.
QStringList candidates()
{
    QStringList places{standIn()};
    for (const QString &runtime :
         {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/%1").arg(::geteuid())}) {
        if (QDir::isAbsolutePath(runtime) && !places.contains(QDir::cleanPath(runtime)))
            places << QDir::cleanPath(runtime);
    }
    return places;
}

// Where the mark is kept; make: the stand-in in the temporary folder is made where it is missing.
// Where another user has taken the stand-in's name, a runtime folder of this user's own; where there
// is none either, no place: a mark that anyone else could hold or fill would let them stop the
// program or run it twice.
Place findPlace(bool make)
{
    for (const QString &path : candidates()) {
        if (make && path == standIn())
            ::mkdir(QFile::encodeName(path).constData(), 0700);
        if (const int handle = openOwnFolder(path); handle >= 0)
            return {handle, path};
    }
    return {};
}

// The run folder's path as it was when it stood, though it is gone now: its nearest folder that stands
// with every link resolved, and the rest. The same folder reached through another spelling (a linked
// home) gives the same name, before and after the settings folder goes.
QString identity(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString rest;
    for (QString at = path;;) {
        if (const QString real = QFileInfo(at).canonicalFilePath(); !real.isEmpty())
            return QDir::cleanPath(real + rest);
        const QString up = QFileInfo(at).path();
        if (up == at)
            return path;
        rest.prepend(QLatin1Char('/') + QFileInfo(at).fileName());
        at = up;
    }
}

QByteArray nameFor(const QString &folder)
{
    return "Quorvane-run-"
        + QCryptographicHash::hash(QFile::encodeName(identity(folder)), QCryptographicHash::Sha256).toHex();
}

// Reached through the folder's handle, so that what was checked is what is used, and a long path
// fits in an address.
sockaddr_un addressIn(int place, const QByteArray &name)
{
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(place) + '/' + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    return address;
}

enum class Found { Nothing, Left, ThisUsers, Other };

// What stands at the mark's name: nothing, what a crash left (a socket nobody listens at), or a
// listener, this user's or not.
Found look(int place, const QByteArray &name)
{
    struct stat info {};
    if (::fstatat(place, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Found::Nothing;
    if (!S_ISSOCK(info.st_mode))
        return Found::Other;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Found::Other;
    const sockaddr_un address = addressIn(place, name);
    Found found = Found::Left;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        // The listener's credentials, as they were when it began to listen; no answer is needed.
        struct ucred credentials {};
        socklen_t size = sizeof credentials;
        found = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid()
            ? Found::ThisUsers
            : Found::Other;
    } else if (errno == EAGAIN) {
        // A full queue: only this user's processes reach it, and whoever listens made the file.
        found = info.st_uid == ::geteuid() ? Found::ThisUsers : Found::Other;
    } else if (errno != ECONNREFUSED) {
        found = Found::Other;
    }
    ::close(fd);
    return found;
}

} // namespace

ProgramBeacon::ProgramBeacon() = default;

ProgramBeacon::~ProgramBeacon()
{
    release();
}

QString ProgramBeacon::place()
{
    const Place found = findPlace(false);
    if (found.handle < 0)
        return QString();
    ::close(found.handle);
    return found.path;
}

QString ProgramBeacon::fileName(const QString &folder)
{
    return QString::fromLatin1(nameFor(folder));
}

bool ProgramBeacon::hold(const QString &folder)
{
    release();
    m_folder = folder;
    m_name = nameFor(folder);
    return take();
}

bool ProgramBeacon::take()
{
    const Place place = findPlace(true);
    if (place.handle < 0)
        return false;
    // Listening before it is seen under the mark's name: a launch that looks meanwhile finds nothing
    // or a listener, never a socket that turns it away as what a crash left does.
    const QByteArray made = m_name + '.' + QByteArray::number(::getpid());
    ::unlinkat(place.handle, made.constData(), 0); // an ended process of the same number left it
    const sockaddr_un address = addressIn(place.handle, made);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat info {};
    const bool listening = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::listen(fd, SOMAXCONN) == 0 && ::fstatat(place.handle, made.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    const auto placeIt = [&] { return ::linkat(place.handle, made.constData(), place.handle, m_name.constData(), 0) == 0; };
    bool placed = listening && placeIt();
    if (!placed && listening && errno == EEXIST && look(place.handle, m_name) == Found::Left)
        placed = ::unlinkat(place.handle, m_name.constData(), 0) == 0 && placeIt();
    ::unlinkat(place.handle, made.constData(), 0);
    if (!placed) {
        if (fd >= 0)
            ::close(fd);
        ::close(place.handle);
        return false;
    }
    m_place = place.handle;
    m_listener = fd;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_looks = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_looks.get(), &QSocketNotifier::activated, m_looks.get(), [fd] {
        for (int look; (look = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            ::close(look);
    });
    // The user may tidy the mark or its folder away while the program runs, as the run folder.
    if (!m_again) {
        m_again = std::make_unique<QTimer>();
        m_again->setSingleShot(true);
        m_again->setInterval(kStillBeforeMakingAgain);
        QObject::connect(m_again.get(), &QTimer::timeout, m_again.get(), [this] { holdAgain(); });
    }
    m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{place.path});
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(), [this] {
        if (!isInPlace())
            m_again->start();
    });
    return true;
}

bool ProgramBeacon::isInPlace() const
{
    const Place place = findPlace(false);
    if (place.handle < 0)
        return false;
    struct stat found {}, held {}, named {};
    const bool same = ::fstat(place.handle, &found) == 0 && ::fstat(m_place, &held) == 0
        && found.st_dev == held.st_dev && found.st_ino == held.st_ino
        && ::fstatat(m_place, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == m_device && named.st_ino == m_inode;
    ::close(place.handle);
    return same;
}

void ProgramBeacon::holdAgain()
{
    if (!isHeld() || isInPlace())
        return;
    const QString folder = m_folder;
    hold(folder);
}

void ProgramBeacon::release()
{
    m_looks.reset();
    m_watcher.reset();
    if (m_again)
        m_again->stop();
    if (m_listener >= 0) {
        // Only where it is still the socket this one made.
        struct stat named {};
        if (::fstatat(m_place, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == m_device
            && named.st_ino == m_inode)
            ::unlinkat(m_place, m_name.constData(), 0);
        ::close(m_listener);
    }
    m_listener = -1;
    if (m_place >= 0)
        ::close(m_place);
    m_place = -1;
}

bool ProgramBeacon::heldByThisUser(const QString &folder)
{
    // Wherever a program of this user may have put it, in whatever session it was started.
    const QByteArray name = nameFor(folder);
    for (const QString &path : candidates()) {
        const int place = openOwnFolder(path);
        if (place < 0)
            continue;
        const bool held = look(place, name) == Found::ThisUsers;
        ::close(place);
        if (held)
            return true;
    }
    return false;
}
