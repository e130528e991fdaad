#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/LaunchMessage.h"
#include "base/WorkMark.h"

namespace {

constexpr qsizetype kMaxReceived = 8 + LaunchMessage::kMaxPayload + 1;

// The folder already keeps other users out; the peer's own credentials are checked as well, on both
// ends.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    return descriptor >= 0
        && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::geteuid();
}

struct FolderCheck {
    bool usable = false;
    QString inTheWay; // when not usable: the path the user has to remove; empty when nothing is in the way
};

// A folder of this user alone: made with mode 0700, or found as a real folder (no link) of this user
// and closed to everyone else. Where it cannot be made for want of room or a writable disk there is
// nothing in the way (nor can preferences be written beside it); a link, another user's folder or a
// file in its place is in the way, and so is a parent folder this user may not write in.
FolderCheck makePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        // ENOTDIR: a file took a folder's place above it since the chain was made.
        if (errno == EACCES || errno == EPERM || errno == ENOTDIR)
            return {false, QFileInfo(path).path()};
        return {};
    }
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0))
        return {false, path};
    return {true, QString()};
}

// Closes a handle of a file off the window's thread: a close flushes, and on a share whose server
// stopped it waits as a write does.
void closeAside(int handle)
{
    if (handle < 0)
        return;
    try {
        std::thread([handle] { ::close(handle); }).detach();
    } catch (const std::system_error &) {
        ::close(handle); // no thread to be had now
    }
}

// path lies inside the folder top.
bool isBelow(const QString &path, const QString &top)
{
    return path.startsWith(top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/')) && path != top;
}

// The folders above path (the configuration folder, "Tellisk") that are missing, made as the rest of
// the program makes them, then path as makePrivateFolder does: a settings folder removed while the
// program runs comes back whole. Anything but a folder (a file, a link to nothing) where one of them
// should be is in the way. Nothing is made at or above within when it is given (the home, which is not
// the program's to make): where that is missing, no folder can be made.
FolderCheck makeFolders(const QString &path, const QString &within = QString())
{
    QStringList missing;
    for (QString at = QFileInfo(path).path();; at = QFileInfo(at).path()) {
        const QByteArray name = QFile::encodeName(at);
        struct stat info {};
        if (::stat(name.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return {false, at};
            break;
        }
        if (errno == EACCES)
            return {false, QFileInfo(at).path()}; // a folder this user may not look into
        if (errno != ENOENT && errno != ENOTDIR)
            return {false, at}; // a loop of links
        if (::lstat(name.constData(), &info) == 0)
            return {false, at}; // a link to nothing
        if ((!within.isEmpty() && !isBelow(at, within)) || at == QFileInfo(at).path())
            return {};
        missing.prepend(at);
    }
    for (const QString &folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 || errno == EEXIST)
            continue;
        if (errno == EACCES || errno == EPERM || errno == ENOTDIR)
            return {false, QFileInfo(folder).path()};
        return {};
    }
    return makePrivateFolder(path);
}

// A lock file at path that no one finds unheld: made under a name of its own in the same folder, locked,
// and only then linked into place, so a launch that polls for it cannot take it first. -1 with errno
// EEXIST where something stands at path already.
int makeHeldLock(const QByteArray &path)
{
    QByteArray made = path + ".XXXXXX";
    const int lock = ::mkostemp(made.data(), O_CLOEXEC);
    if (lock < 0)
        return -1;
    int error = 0;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    else if (::link(made.constData(), path.constData()) != 0)
        error = errno;
    // A file system without hard links may still move a name into place without replacing another.
    if (error == EPERM || error == EOPNOTSUPP) {
        error = ::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    }
    ::unlink(made.constData());
    if (error != 0) {
        ::close(lock);
        errno = error;
        return -1;
    }
    return lock;
}

// folder and the folders above it up to the one base lies in; folder alone when base is empty or not
// above it.
QStringList foldersUpTo(const QString &folder, const QString &base)
{
    QStringList folders{folder};
    const QString top = QDir::cleanPath(base);
    for (QString at = QFileInfo(folder).path(); !base.isEmpty(); at = QFileInfo(at).path()) {
        if (at.size() < top.size())
            return {folder};
        folders << at;
        if (at == top)
            return folders << QFileInfo(top).path();
    }
    return folders;
}

// Guards each look's owner, which a worker hands its answer to while the owner is there.
std::mutex g_lookOwners;

} // namespace

// A look at the run folder, which lies in the home (that may not answer), on a thread of its own:
// whether the lock and the socket are the ones this program holds, and, where the lock went, its
// folders and the lock made again. Owned by the worker until it hands the look over; a lock made
// again and not taken is closed with it.
struct SingleInstance::Look {
    QString folder;
    QString within;
    bool make = false;
    dev_t lockDevice = 0;
    ino_t lockInode = 0;

    bool lockInPlace = false;
    int lock = -1;
    dev_t madeDevice = 0;
    ino_t madeInode = 0;
    bool socketThere = false;
    dev_t socketDevice = 0;
    ino_t socketInode = 0;

    SingleInstance *owner = nullptr; // null once it has gone; guarded by g_lookOwners

    Look() = default;
    Look(const Look &) = delete;
    Look &operator=(const Look &) = delete;
    ~Look()
    {
        if (lock >= 0)
            ::close(lock);
    }

    void run()
    {
        const QDir at(folder);
        const QByteArray lockName = QFile::encodeName(at.filePath(QStringLiteral("lock")));
        struct stat info {};
        lockInPlace = ::lstat(lockName.constData(), &info) == 0 && info.st_dev == lockDevice && info.st_ino == lockInode;
        if (!lockInPlace && make && makeFolders(folder, within).usable) {
            if (openLock(lockName, true, true, lock) == LockTry::Taken && ::fstat(lock, &info) == 0) {
                madeDevice = info.st_dev;
                madeInode = info.st_ino;
            } else if (lock >= 0) {
                // Another program came first: this one keeps the lock it has.
                ::close(lock);
                lock = -1;
            }
        }
        socketThere = ::lstat(QFile::encodeName(at.filePath(QStringLiteral("socket"))).constData(), &info) == 0;
        socketDevice = info.st_dev;
        socketInode = info.st_ino;
    }
};

SingleInstance::SingleInstance(const QString &folder, const QString &base, QObject *parent)
    : QObject(parent), m_folder(folder), m_base(base)
{
    // What is made again when it goes: from the configuration folder down, never the folder above it
    // (the home); with no base above folder, folder alone.
    const QStringList watched = foldersUpTo(folder, base);
    m_within = watched.size() > 1 ? watched.constLast() : QFileInfo(folder).path();
}

SingleInstance::~SingleInstance()
{
    if (m_look) {
        // It goes on alone, and what it finds ends with it.
        const std::lock_guard<std::mutex> held(g_lookOwners);
        m_look->owner = nullptr;
    }
    if (m_ending) {
        const std::lock_guard<std::mutex> held(g_lookOwners);
        m_ending->owner = nullptr;
    }
    if (m_letGo) {
        // Its socket is the end's to remove, off this thread: Qt would remove it here as the server goes,
        // and by then perhaps the socket of a program that started meanwhile. Kept to the process's end.
        static QList<QLocalServer *> &ended = *new QList<QLocalServer *>;
        if (m_server) {
            m_server->setParent(nullptr);
            ended << m_server;
        }
        m_server = nullptr;
        m_beacon.release();
        return;
    }
    // The socket goes before the lock: the next program takes the lock and then listens at this path.
    // So does the beacon, which that program holds next.
    delete m_server;
    m_server = nullptr;
    m_beacon.release();
    if (m_lock >= 0)
        ::close(m_lock);
    if (m_folderHandle >= 0)
        ::close(m_folderHandle);
}

QString SingleInstance::userFolder()
{
    // Beside the preferences it guards, so every launch that would share them finds the same lock,
    // whatever session or runtime folder it comes from.
    const QString config = userBase();
    if (config.isEmpty())
        return QString();
    return QDir(config).filePath(QStringLiteral("Tellisk/Quorvane-run"));
}

QString SingleInstance::userBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SingleInstance::socketPath() const
{
    if (m_folder.isEmpty())
        return QString();
    const QString path = QDir(m_folder).filePath(QStringLiteral("socket"));
    // Qt's local socket connects to a path at least two bytes shorter than an address holds.
    if (QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path)) - 1)
        return path;
    // Too long for a socket address: the folder is reached through a handle of this process.
    if (m_folderHandle < 0)
        m_folderHandle = ::open(QFile::encodeName(m_folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return QStringLiteral("/proc/self/fd/%1/socket").arg(m_folderHandle);
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("lock"));
}

SingleInstance::LockTry SingleInstance::tryLock(bool make, bool take)
{
    // A waiting launch's handle may be of a lock file removed since (the settings folder went): the
    // running program has let that one go for the lock it made again.
    if (m_lock >= 0 && !m_holdsLock && !lockIsInPlace()) {
        ::close(m_lock);
        m_lock = -1;
    }
    LockTry tried = LockTry::Held;
    if (m_lock < 0)
        tried = openLock(QFile::encodeName(lockPath()), make, take, m_lock);
    else if (take && ::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
        tried = LockTry::Taken;
    m_holdsLock = tried == LockTry::Taken;
    if (!m_holdsLock)
        return tried;
    struct stat info {};
    if (::fstat(m_lock, &info) == 0) {
        m_lockDevice = info.st_dev;
        m_lockInode = info.st_ino;
    }
    holdBeacon();
    return tried;
}

SingleInstance::LockTry SingleInstance::openLock(const QByteArray &name, bool make, bool take, int &lock)
{
    lock = -1;
    if (make) {
        // Seen by others only once it is held. Where another was put there first, that one is tried.
        lock = makeHeldLock(name);
        if (lock >= 0)
            return LockTry::Taken;
        if (errno != EEXIST)
            return errno == ENOENT ? LockTry::Missing : LockTry::Unusable;
    }
    // Not inherited: a program this one starts must not keep the lock after it ends. Nothing in its
    // place (a FIFO) is waited on.
    lock = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (lock < 0)
        return errno == ENOENT ? LockTry::Missing : LockTry::Unusable;
    // Another user's lock is not this user's program.
    struct stat info {};
    if (::fstat(lock, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(lock);
        lock = -1;
        return LockTry::Unusable;
    }
    // This user's program at the beacon holds the lock, or is about to make it again: whatever lock
    // file stands here is left to it.
    if (!take || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return LockTry::Held;
    return LockTry::Taken;
}

void SingleInstance::holdBeacon()
{
    // Where there is no folder of this user alone for it, this one runs without.
    if (m_beacon.isHeld() || m_beacon.hold(m_folder) || !ProgramBeacon::heldByThisUser(m_folder))
        return;
    // A program that has just ended (its lock freed first) may hold it for a moment longer.
    if (!m_beaconAgain) {
        m_beaconAgain = new QTimer(this);
        m_beaconAgain->setSingleShot(true);
        m_beaconAgain->setInterval(kRetryInterval);
        connect(m_beaconAgain, &QTimer::timeout, this, [this] {
            if (m_holdsLock)
                holdBeacon();
        });
    }
    m_beaconAgain->start();
}

SingleInstance::Outcome SingleInstance::start(const QStringList &files)
{
    if (m_folder.isEmpty())
        return Outcome::First;
    const FolderCheck folder = makeFolders(m_folder);
    if (!folder.usable) {
        // Running anyway would run beside any program that found the folder as it should be.
        if (!folder.inTheWay.isEmpty()) {
            m_problem = folder.inTheWay;
            return Outcome::Unusable;
        }
        return Outcome::First; // no folder can be made here: there are no preferences to share either
    }
    switch (tryLock(false, !ProgramBeacon::heldByThisUser(m_folder))) {
    case LockTry::Taken:
        listen();
        return Outcome::First;
    case LockTry::Unusable:
        // Another user's lock, a link or a folder in its place.
        m_problem = lockPath();
        return Outcome::Unusable;
    case LockTry::Missing:
        // No lock: the first start, or the folder was removed (the settings reset) and a running
        // program has not made it again yet. That one is given time to take its lock first, and all
        // the time it needs while its beacon shows it alive (stopped, or busy).
        m_lockAwaited.start();
        break;
    case LockTry::Held:
        break;
    }
    m_pending = true;
    m_message = LaunchMessage::encode(files);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryInterval);
    connect(m_retry, &QTimer::timeout, this, &SingleInstance::attempt);
    m_notice = new QTimer(this);
    m_notice->setSingleShot(true);
    connect(m_notice, &QTimer::timeout, this, &SingleInstance::stillWaiting);
    m_notice->start(kNoticeAfter);
    m_giveUp = new QTimer(this);
    m_giveUp->setSingleShot(true);
    connect(m_giveUp, &QTimer::timeout, this, [this] { finish(Outcome::Undeliverable); });
    m_giveUp->start(m_giveUpAfter);
    attempt();
    return Outcome::Pending;
}

void SingleInstance::cancel()
{
    if (m_pending)
        finish(Outcome::Cancelled);
}

void SingleInstance::attempt()
{
    if (!m_pending)
        return;
    // The lock is made or taken here only where no program holds the beacon: one whose folder went
    // holds it still, and makes its lock again.
    const bool alive = ProgramBeacon::heldByThisUser(m_folder);
    const bool make = !alive && m_lockAwaited.isValid() && m_lockAwaited.elapsed() >= kTakeOverAfter;
    if (make)
        makeFolders(m_folder); // removed again meanwhile; what cannot be made shows in the lock's try
    switch (tryLock(make, !alive)) {
    case LockTry::Taken:
        // The running program has ended meanwhile, or there is none.
        listen();
        finish(Outcome::First);
        return;
    case LockTry::Missing:
        if (!m_lockAwaited.isValid())
            m_lockAwaited.start();
        // No program holds a lock meanwhile: the time one is given to listen counts from the lock it
        // makes again, not from a silence heard before its folder went.
        m_blocked.invalidate();
        return m_retry->start();
    case LockTry::Held:
    case LockTry::Unusable:
        m_lockAwaited.invalidate();
        break;
    }
    // A dropped message is a refusal only when the same server still stands at the socket: one that
    // stopped and listens again (near its open-file limit) dropped what waited unread in its queue.
    if (const auto dropped = std::exchange(m_dropped, std::nullopt);
        dropped && *dropped == socketFile() && ++m_refusals >= kRefusalsToGiveUp)
        return finish(Outcome::Undeliverable);
    auto *socket = new QLocalSocket(this);
    m_socket = socket;
    m_stage = Stage::Connecting;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        if (!peerIsThisUser(socket->socketDescriptor()))
            return finish(Outcome::Undeliverable);
        m_blocked.invalidate();
        m_reached = socketFile();
        m_stage = Stage::Sending;
        socket->write(m_message);
    });
    connect(socket, &QLocalSocket::bytesWritten, this, [this, socket] {
        if (socket == m_socket && m_stage == Stage::Sending && socket->bytesToWrite() == 0)
            m_stage = Stage::Sent;
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answered(socket); });
    // A program still starting does not listen yet; one that ends drops the connection. An answer
    // that came just before the end is read first.
    auto ended = [this, socket] {
        if (socket->bytesAvailable() > 0)
            answered(socket);
        lost(socket, m_stage >= Stage::Sent);
    };
    connect(socket, &QLocalSocket::errorOccurred, this, ended);
    connect(socket, &QLocalSocket::disconnected, this, ended);
    socket->connectToServer(socketPath());
}

void SingleInstance::answered(QLocalSocket *socket)
{
    char answer = 0;
    while (m_pending && socket == m_socket && socket->getChar(&answer)) {
        if (answer == LaunchMessage::kAccepted && (m_stage == Stage::Sending || m_stage == Stage::Sent)) {
            // Sent from the event loop. Until kDone comes back nothing is handed over: a connection
            // that ends first is tried again, and a program that did not read this byte opens nothing.
            m_stage = Stage::Confirmed;
            socket->putChar(LaunchMessage::kConfirmed);
        } else if (answer == LaunchMessage::kDone && m_stage == Stage::Confirmed) {
            m_socket = nullptr;
            socket->disconnectFromServer();
            socket->deleteLater();
            return finish(Outcome::HandedOver);
        } else {
            return lost(socket, true);
        }
    }
}

void SingleInstance::lost(QLocalSocket *socket, bool refused)
{
    if (socket != m_socket || !m_pending)
        return;
    // Nothing at the socket's place, or a socket nobody listens at.
    const bool unheard = m_stage == Stage::Connecting
        && (socket->error() == QLocalSocket::ServerNotFoundError
            || socket->error() == QLocalSocket::ConnectionRefusedError);
    m_socket = nullptr;
    socket->abort();
    socket->deleteLater();
    // Judged at the next try, when the lock tells whether the program is still there and the socket
    // whether it listens anew; a drop of the whole message is a refusal only when it keeps coming.
    if (refused)
        m_dropped = m_reached;
    if (!m_holdsLock) {
        // Not at once: a program that has just taken the lock first removes what a crash left there
        // and then listens.
        struct stat info {};
        const bool present = ::lstat(QFile::encodeName(socketPath()).constData(), &info) == 0;
        const bool blocked = present && !S_ISSOCK(info.st_mode);
        if (!blocked && !unheard) {
            m_blocked.invalidate();
        } else if (!m_blocked.isValid()) {
            m_blocked.start();
        } else if (m_blocked.elapsed() >= kBlockedFor) {
            if (!blocked)
                return finish(Outcome::Unanswered);
            m_problem = QDir(m_folder).filePath(QStringLiteral("socket"));
            return finish(Outcome::Unusable);
        }
    }
    m_retry->start();
}

void SingleInstance::finish(Outcome outcome)
{
    if (!m_pending)
        return;
    m_pending = false;
    m_retry->stop();
    m_notice->stop();
    m_giveUp->stop();
    if (m_socket) {
        // Unless its confirmation had already arrived, the running program opens nothing of it.
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    emit finished(outcome);
}

std::function<void()> SingleInstance::letGo()
{
    if (!m_holdsLock || m_lock < 0 || m_letGo)
        return {};
    m_letGo = true;
    m_holdsLock = false;
    // Launches wait for the lock now, however the quit went.
    m_serving = false;
    if (m_look) {
        // It goes on alone: the folders are not made again now.
        const std::lock_guard<std::mutex> held(g_lookOwners);
        m_look->owner = nullptr;
        m_look = nullptr;
    }
    for (QTimer *timer : {m_listenAgain, m_makeAgain, m_beaconAgain})
        if (timer)
            timer->stop();
    if (m_watcher)
        m_watcher->disconnect(this);
    // A launch takes no lock while the mark is there; it waits for the lock now.
    m_beacon.release();
    const QByteArray socket = isListening() ? QFile::encodeName(socketPath()) : QByteArray();
    const dev_t device = m_socketDevice;
    const ino_t inode = m_socketInode;
    const int lock = std::exchange(m_lock, -1);
    const int folder = std::exchange(m_folderHandle, -1);
    m_ending = std::make_shared<Ending>();
    m_ending->owner = this;
    return [socket, device, inode, lock, folder, ending = m_ending] {
        // Only the socket this program made: another in its place is another program's.
        struct stat info {};
        if (!socket.isEmpty() && ::lstat(socket.constData(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
            ::unlink(socket.constData());
        ::close(lock);
        if (folder >= 0)
            ::close(folder);
        const std::lock_guard<std::mutex> held(g_lookOwners);
        if (SingleInstance *owner = ending->owner)
            // Dropped with the owner's posted calls, should it go before this one comes.
            QMetaObject::invokeMethod(
                owner,
                [owner] {
                    owner->m_released = true;
                    owner->serveNextConnections();
                },
                Qt::QueuedConnection);
    };
}

void SingleInstance::setServing(bool serving)
{
    m_serving = serving && !m_letGo;
    if (serving)
        serveNextConnections();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->socketDescriptor() >= 0;
}

void SingleInstance::listen()
{
    const WorkMark mark(kListeningMark);
    // Whoever left a socket here has ended: the lock was free.
    const QString path = socketPath();
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>(this);
    // Made here and handed over listening: Qt's own listen binds at a longer temporary name first,
    // which does not fit an address where the socket's own path only just does. The folder is this
    // user's alone, and the socket is closed to others before it listens.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int listener = name.size() < qsizetype(sizeof address.sun_path)
        ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
        : -1;
    if (listener >= 0)
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = listener >= 0 && ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    struct stat info {};
    if (!bound || ::chmod(name.constData(), S_IRWXU) != 0 || ::listen(listener, server->listenBacklogSize()) != 0
        || !server->listen(qintptr(listener)) || ::lstat(name.constData(), &info) != 0) {
        // The server, once it has the socket, closes and removes it as it goes.
        if (!server->isListening()) {
            if (bound)
                ::unlink(name.constData());
            if (listener >= 0)
                ::close(listener);
        }
        keepListeningAfter(m_listenAgain, kListenAgainAfter);
        return;
    }
    m_socketDevice = info.st_dev;
    m_socketInode = info.st_ino;
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveNextConnections);
    if (!m_watcher) {
        // The server says nothing when it stops: a connection it cannot accept (no file handle left)
        // makes it close and remove its socket. Whatever happens to the socket shows in its folder.
        // A folder moved away (to the trash) shows only in the folder it was in, so the folders above
        // are watched up to the one base lies in.
        m_watcher = new QFileSystemWatcher(this);
        m_watcher->addPaths(foldersUpTo(m_folder, m_base));
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            // After a failed try only its timer tries again: every try changes the folder itself.
            if (m_listenAgain && m_listenAgain->isActive())
                return;
            keepListening(false);
        });
    }
}

void SingleInstance::keepListeningAfter(QTimer *&timer, int ms)
{
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, [this] { keepListening(); });
    }
    timer->start();
}

void SingleInstance::keepListening(bool make)
{
    // Where another program took the lock at its path meanwhile, the socket there is that program's,
    // and launches reach it.
    if (!m_holdsLock)
        return;
    if (m_look) {
        // What that one finds may be from before this change.
        m_lookAgain = true;
        m_makeWhenLookingAgain = m_makeWhenLookingAgain || make;
        return;
    }
    auto look = std::make_unique<Look>();
    look->folder = m_folder;
    look->within = m_within;
    look->make = make;
    look->lockDevice = m_lockDevice;
    look->lockInode = m_lockInode;
    look->owner = this;
    Look *running = look.get();
    try {
        std::thread([running] {
            running->run();
            Look *orphan = nullptr;
            {
                const std::lock_guard<std::mutex> held(g_lookOwners);
                if (SingleInstance *owner = running->owner) {
                    // Dropped with the owner's posted calls, should it go before this one comes.
                    QMetaObject::invokeMethod(
                        owner,
                        [owner, found = std::unique_ptr<Look>(running)]() mutable { owner->looked(std::move(found)); },
                        Qt::QueuedConnection);
                } else {
                    orphan = running;
                }
            }
            delete orphan;
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had now.
        keepListeningAfter(m_listenAgain, kListenAgainAfter);
        return;
    }
    m_look = look.release();
}

void SingleInstance::looked(std::unique_ptr<Look> look)
{
    m_look = nullptr;
    const bool again = std::exchange(m_lookAgain, false);
    const bool make = std::exchange(m_makeWhenLookingAgain, false);
    if (!m_holdsLock)
        return;
    if (!look->lockInPlace) {
        if (!look->make) {
            // The folder or the lock was removed (a tidy-up, the settings reset): both are made again,
            // with the folders above the folder up to the home, once the removal is over.
            keepListeningAfter(m_makeAgain, kStillBeforeMakingAgain);
        } else if (look->lock >= 0) {
            closeAside(m_lock);
            m_lock = std::exchange(look->lock, -1);
            m_lockDevice = look->madeDevice;
            m_lockInode = look->madeInode;
            holdBeacon();
            listenAnew(true);
        }
        // Else the folders cannot be made now (the server would listen nowhere), or another program
        // took the lock at its path first.
    } else if (!isListening() || !look->socketThere || look->socketDevice != m_socketDevice
               || look->socketInode != m_socketInode) {
        listenAnew(false);
    }
    // After a failed try only its timer tries again.
    if (again && !(m_listenAgain && m_listenAgain->isActive()))
        keepListening(make);
}

void SingleInstance::listenAnew(bool newFolder)
{
    const WorkMark mark(kListeningMark);
    // Launches waiting in the old server's queue had not begun their exchange: they try again. The
    // ones being served are this object's own and go on. The server goes before the folder's handle:
    // its socket's path may run through it.
    delete m_server;
    m_server = nullptr;
    if (newFolder) {
        if (m_folderHandle >= 0)
            ::close(m_folderHandle);
        m_folderHandle = -1;
        // The old folder's watch is gone; a new watcher keeps none of its late news.
        if (m_watcher)
            m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    listen();
}

bool SingleInstance::lockIsInPlace() const
{
    struct stat held {}, named {};
    return ::fstat(m_lock, &held) == 0 && ::lstat(QFile::encodeName(lockPath()).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

SingleInstance::SocketFile SingleInstance::socketFile() const
{
    struct stat info {};
    if (::lstat(QFile::encodeName(socketPath()).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

void SingleInstance::serveNextConnections()
{
    if (m_released) {
        // The launches that came during the end try again, and the first of them runs in its place.
        while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
            socket->abort();
            delete socket;
        }
        return;
    }
    // At most kMaxConversations at once; the rest wait in the server's short queue, then unaccepted in
    // the socket's own, where they cost this program no file handle.
    while (m_serving && isListening() && m_conversations < kMaxConversations) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        socket->setParent(this);
        ++m_conversations;
        connect(socket, &QObject::destroyed, this, [this] {
            --m_conversations;
            QTimer::singleShot(0, this, &SingleInstance::serveNextConnections);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        struct Conversation {
            QByteArray received;
            std::optional<QStringList> files; // once the message is whole
            bool done = false;
        };
        auto talk = std::make_shared<Conversation>();
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        auto take = [this, socket, talk, deadline] {
            auto drop = [socket] {
                socket->abort();
                socket->deleteLater();
            };
            if (talk->done || !m_serving)
                return drop();
            talk->received += socket->read(kMaxReceived + 1 - talk->received.size());
            if (talk->received.size() > kMaxReceived)
                return drop();
            if (!talk->files) {
                const LaunchMessage::Reading reading = LaunchMessage::read(talk->received);
                if (reading.status == LaunchMessage::Status::Invalid)
                    return drop();
                if (reading.status == LaunchMessage::Status::Incomplete)
                    return;
                talk->files = reading.files;
                talk->received.remove(0, reading.length);
                socket->putChar(LaunchMessage::kAccepted);
                // However long the message took, the confirmation gets its own time.
                deadline->start(kConnectionLife);
            }
            if (talk->received.isEmpty())
                return;
            if (talk->received != QByteArray(1, LaunchMessage::kConfirmed))
                return drop();
            talk->done = true;
            deadline->stop();
            // Taken before the launch hears so: a quit that comes first finds them waiting.
            emit documentsReceived(*talk->files);
            socket->putChar(LaunchMessage::kDone);
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, socket, take);
        connect(deadline, &QTimer::timeout, socket, [socket, talk, deadline] {
            // After a busy spell what came meanwhile may wait unread beside this time-out; reading it
            // runs the conversation on, and a message accepted now starts the time again.
            socket->waitForReadyRead(0);
            if (!talk->done && !deadline->isActive()) {
                socket->abort();
                socket->deleteLater();
            }
        });
        deadline->start(kConnectionLife);
    }
}
