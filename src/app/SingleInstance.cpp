#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

#include "app/LaunchMessage.h"

namespace {

// A launch that connects but does not finish its message within this time is dropped.
constexpr int kConnectionLife = 5000;
constexpr qsizetype kMaxReceived = 8 + LaunchMessage::kMaxPayload + 1;

// The folder and the socket's bits already keep other users out; the peer's own credentials are
// checked as well, on both ends.
bool peerIsThisUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    return descriptor >= 0
        && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::geteuid();
}

int remaining(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent) : QObject(parent), m_path(socketPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::userSocketPath()
{
    // Qt hands out the runtime folder only when it belongs to this user alone (mode 0700).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    return QDir(runtime).filePath(QStringLiteral("Quorvane-%1.socket").arg(::geteuid()));
}

SingleInstance::Role SingleInstance::start(const QStringList &files, int answerTimeout)
{
    if (m_path.isEmpty())
        return Role::First;
    // Launches that start together take turns, so that exactly one of them becomes the first.
    QLockFile turn(m_path + QStringLiteral(".lock"));
    if (!turn.tryLock(2 * answerTimeout + 1000))
        return Role::First;
    switch (handOver(files, answerTimeout)) {
    case Attempt::Taken:
        return Role::HandedOver;
    case Attempt::Foreign:
    case Attempt::NoAnswer:
        // A program that does not answer keeps its socket: it removes the file when it ends, which
        // would cut off a socket taken over in its place.
        return Role::First;
    case Attempt::NoServer:
        // A socket left by a crash.
        QLocalServer::removeServer(m_path);
        listen();
        return Role::First;
    }
    return Role::First;
}

SingleInstance::Attempt SingleInstance::handOver(const QStringList &files, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(remaining(deadline))) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
            ? Attempt::NoServer
            : Attempt::NoAnswer;
    }
    if (!peerIsThisUser(socket.socketDescriptor()))
        return Attempt::Foreign;
    socket.write(LaunchMessage::encode(files));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining(deadline)))
            return Attempt::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(remaining(deadline)))
            return Attempt::NoAnswer;
    char answer = 0;
    if (!socket.getChar(&answer) || answer != LaunchMessage::kAccepted)
        return Attempt::NoAnswer;
    // Past this point the running program owns the documents.
    socket.putChar(LaunchMessage::kConfirmed);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining(deadline) + 200))
            return Attempt::NoAnswer;
    socket.disconnectFromServer();
    return Attempt::Taken;
}

void SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path))
        return;
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveNextConnections);
}

void SingleInstance::serveNextConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(kConnectionLife, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        struct Conversation {
            QByteArray received;
            std::optional<QStringList> files; // once the message is whole
            bool done = false;
        };
        auto talk = std::make_shared<Conversation>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, talk] {
            auto drop = [socket] {
                socket->abort();
                socket->deleteLater();
            };
            if (talk->done)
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
            }
            if (talk->received.isEmpty())
                return;
            if (talk->received != QByteArray(1, LaunchMessage::kConfirmed))
                return drop();
            talk->done = true;
            // The documents open from the event loop, not inside this socket's signal.
            QTimer::singleShot(0, this, [this, files = *talk->files] { emit documentsReceived(files); });
            socket->disconnectFromServer();
        });
    }
}
