#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace TestFiles {

// Writes bytes to path, making its folder first, and returns the path. A fixture that cannot be written
// stops the test program: every check after it would be meaningless.
inline QString write(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

// The whole file, or "<missing>" when it cannot be read, so a comparison shows what went wrong.
inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Puts what a user may find in place of a file at path: a "folder", a "socket" (bound, then let go), a
// "device" (a link to /dev/null) or a "dangling link" (to path + ".gone"). Returns the path.
inline QString special(const QString &path, const QString &kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool made = false;
    if (kind == QLatin1String("folder")) {
        made = QDir().mkpath(path);
    } else if (kind == QLatin1String("socket")) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && size_t(name.size()) < sizeof address.sun_path) {
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            made = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    } else if (kind == QLatin1String("device")) {
        made = QFile::link(QStringLiteral("/dev/null"), path);
    } else if (kind == QLatin1String("dangling link")) {
        made = QFile::link(path + QStringLiteral(".gone"), path);
    }
    if (!made)
        qFatal("cannot make a %s at %s", qPrintable(kind), qPrintable(path));
    return path;
}

} // namespace TestFiles
