#include "SafeFile.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

bool isWritable(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isFile() && info.isWritable();
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

int streamCode(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return 102;
    case QFileDevice::ResourceError:
        return 103;
    case QFileDevice::OpenError:
        return 101;
    default:
        return int(error);
    }
}

Failure failureOf(const QFileDevice &file, const QString &path)
{
    Failure f;
    f.kind = Failure::Kind::Stream;
    // A device that failed a write without naming its error still failed it.
    f.code = streamCode(file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error());
    f.folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    f.reason = file.errorString();
    struct stat folder;
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0) {
        const int cause = errno;
        if (cause == ENOENT || cause == ENOTDIR || cause == EACCES) {
            f.kind = Failure::Kind::NotWritable;
        } else {
            // A share whose server went answers no look at all: its words say so, not the user's rights.
            f.code = kFolderNotAnswering;
            if (f.reason.isEmpty() || file.error() == QFileDevice::NoError)
                f.reason = qt_error_string(cause);
        }
        return f;
    }
    if (!isWritable(path))
        f.kind = Failure::Kind::NotWritable;
    return f;
}

namespace {
// A write cut short (the disk filled up part way) reports no cause; trying the rest again meets the
// cause itself, so the error names it.
void nameTheCause(QFileDevice &file)
{
    file.flush();
}
} // namespace

bool writeAll(QFileDevice &file, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            nameTheCause(file);
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}

bool commit(QSaveFile &file)
{
    // commit() closes without looking at the last flush, so a short last write would pass. The file is
    // not cancelled here: that would put its own words in place of the cause; uncommitted, it is
    // dropped when it goes.
    if (!file.flush()) {
        nameTheCause(file);
        return false;
    }
    return file.commit();
}

namespace {
std::mutex g_leftLock;
// Never destroyed: a writer's thread may still be held by a file system when the statics go.
QStringList &left()
{
    static QStringList *const paths = new QStringList;
    return *paths;
}
} // namespace

void noteLeft(const QString &temporary)
{
    if (temporary.isEmpty())
        return;
    const std::lock_guard<std::mutex> held(g_leftLock);
    if (!left().contains(temporary))
        left() << temporary;
}

QString temporaryOf(const QSaveFile &file)
{
    if (file.handle() < 0)
        return {};
    // As the system knows it by the open file.
    const QString temporary = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(file.handle()));
    if (temporary.isEmpty() || temporary == QFileInfo(file.fileName()).absoluteFilePath()
        || temporary.endsWith(QLatin1String(" (deleted)")))
        return {};
    return temporary;
}

void tidyLeftIn(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QStringList here;
    {
        const std::lock_guard<std::mutex> held(g_leftLock);
        for (const QString &temporary : std::as_const(left()))
            if (QFileInfo(temporary).path() == folder)
                here << temporary;
    }
    for (const QString &temporary : std::as_const(here)) {
        if (::unlink(QFile::encodeName(temporary).constData()) != 0 && errno != ENOENT)
            continue;
        const std::lock_guard<std::mutex> held(g_leftLock);
        left().removeAll(temporary);
    }
}

bool write(const QString &path, const QByteArray &data, Failure *failure, int permissions)
{
    tidyLeftIn(path);
    // The rename at the commit would put the new file in place of a FIFO or a device there.
    const QFileInfo found(path);
    if (found.exists() && !found.isFile()) {
        if (failure) {
            *failure = {};
            failure->kind = Failure::Kind::NotWritable;
            failure->code = streamCode(QFileDevice::OpenError);
            failure->folder = QDir::toNativeSeparators(found.absolutePath());
            failure->reason = RegularFile::reason();
        }
        return false;
    }
    QSaveFile file(path);
    const auto failed = [&] {
        if (failure)
            *failure = failureOf(file, path);
        noteLeft(temporaryOf(file));
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (permissions != 0)
        file.setPermissions(QFileDevice::Permissions(permissions));
    if (!writeAll(file, data) || !commit(file))
        return failed();
    return true;
}

bool remove(const QString &path, Failure *failure)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    const int cause = errno;
    if (cause == ENOENT)
        return true;
    if (failure) {
        *failure = {};
        failure->kind = Failure::Kind::Stream;
        failure->code = streamCode(QFileDevice::RemoveError);
        failure->folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        failure->reason = qt_error_string(cause);
        struct stat folder;
        if (cause == EACCES || cause == EPERM || cause == EROFS || cause == EISDIR || cause == ENOTDIR)
            failure->kind = Failure::Kind::NotWritable;
        else if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
            failure->code = kFolderNotAnswering;
    }
    return false;
}

bool append(const QString &path, const QByteArray &data, QString *error)
{
    // Unbuffered: nothing of a failed line may stay behind to be written when the file closes.
    QFile file;
    bool created = false;
    if (!RegularFile::open(file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error,
                           &created))
        return false;
    return appendTo(file, path, data, created, error);
}

bool appendTo(QFile &file, const QString &path, const QByteArray &data, bool created, QString *error)
{
    const qint64 before = file.size();
    if (writeAll(file, data))
        return true;
    if (error)
        *error = file.errorString();
    // Half a line would glue the next line to it.
    if (created)
        QFile::remove(path);
    else
        file.resize(before);
    return false;
}

} // namespace SafeFile
