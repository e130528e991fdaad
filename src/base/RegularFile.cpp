#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// The system's words for errno, or reason() when what stands at the path is no regular file (a FIFO
// with no reader refuses a writer with ENXIO, a folder a writer with EISDIR).
QString openError(const QByteArray &name, int code)
{
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return reason();
    return qt_error_string(code);
}

int openFlags(QIODevice::OpenMode mode)
{
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & QIODevice::WriteOnly)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    return flags;
}

} // namespace

QString reason()
{
    return QStringLiteral("not a regular file");
}

Kind kindAt(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (name.isEmpty())
        return Kind::Missing;
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return Kind::Unknown;
        struct stat link {};
        return ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode) ? Kind::DanglingLink : Kind::Missing;
    }
    if (S_ISREG(info.st_mode))
        return Kind::Regular;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISFIFO(info.st_mode))
        return Kind::Fifo;
    if (S_ISSOCK(info.st_mode))
        return Kind::Socket;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return Kind::Device;
    return Kind::Unknown;
}

bool open(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error, bool *created)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return failed(qt_error_string(ENOENT));
    const int flags = openFlags(mode);
    const bool mayMake = (mode & QIODevice::WriteOnly) && !(mode & QIODevice::ExistingOnly);
    bool made = false;
    int fd = -1;
    if (mayMake) {
        // Made by this open or found: told apart, so that a failed first line removes the file it made.
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0666);
        made = fd >= 0;
    }
    if (fd < 0 && (!mayMake || errno == EEXIST))
        fd = ::open(name.constData(), flags);
    if (fd < 0 && mayMake && errno == ENOENT)
        fd = ::open(name.constData(), flags | O_CREAT, 0666); // a link to a file not there yet
    if (fd < 0)
        return failed(openError(name, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return failed(qt_error_string(code));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(reason());
    }
    // Reads and writes of a regular file wait as they always do; only the open must not.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode & ~QIODevice::ExistingOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    if (created)
        *created = made;
    return true;
}

bool read(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file;
    if (!open(file, path, QIODevice::ReadOnly, error))
        return false;
    const qint64 size = file.size();
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() < size) {
        if (error)
            *error = file.errorString();
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace RegularFile
