#include "SafeFile.h"

#include "RegularFile.h"
#include "RewriteFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringList>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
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
    // As the system knows it by the open file: read as the link says, never looked up, so that a
    // folder whose server went still names it.
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file.handle());
    const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
    if (size <= 0)
        return {};
    const QString temporary = QFile::decodeName(QByteArray(target, qsizetype(size)));
    if (!temporary.startsWith(QLatin1Char('/')) || temporary == QFileInfo(file.fileName()).absoluteFilePath()
        || temporary.endsWith(QLatin1String(" (deleted)")))
        return {};
    return temporary;
}

namespace {

// The folder of the notes of temporaries being written; empty: none is noted.
QString &notesFolder()
{
    static QString *const folder = new QString;
    return *folder;
}

QString notesHere()
{
    const std::lock_guard<std::mutex> held(g_leftLock);
    return notesFolder();
}

QString notePath(const QString &notes, const QString &temporary)
{
    return QDir(notes).filePath(QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(temporary), QCryptographicHash::Sha1).toHex()));
}

// Named as a rewrite names its temporary: the file's name, a dot and six letters.
bool namedAsTemporary(const QString &temporary)
{
    const QString name = QFileInfo(temporary).fileName();
    if (name.size() < 8 || name.at(name.size() - 7) != QLatin1Char('.'))
        return false;
    for (qsizetype i = name.size() - 6; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

enum class Left { Gone, Stays };

// A noted temporary removed where no save holds it now: Gone where nothing of the program's is there
// any more (removed, or something else in its place, which stays), Stays where it is written now or
// its folder does not let it go.
Left removeLeft(const QString &temporary)
{
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? Left::Gone : Left::Stays;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
        ::close(fd);
        return Left::Gone;
    }
    // A save under way holds its temporary's lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Left::Stays;
    }
    struct stat there {};
    Left result = Left::Gone;
    if (::lstat(name.constData(), &there) == 0 && there.st_dev == opened.st_dev && there.st_ino == opened.st_ino
        && ::unlink(name.constData()) != 0 && errno != ENOENT)
        result = Left::Stays;
    ::close(fd);
    return result;
}

} // namespace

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
    // Those an earlier run, killed or whose folder went, left there.
    const QString notes = notesHere();
    if (notes.isEmpty())
        return;
    const QStringList names = QDir(notes).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QString note = QDir(notes).filePath(name);
        QFile file(note);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readLine(4097);
        file.close();
        // A note cut short by a crash as it was written names nothing.
        const QString temporary = line.endsWith('\n') ? QFile::decodeName(line.chopped(1)) : QString();
        if (!temporary.isEmpty() && QFileInfo(temporary).path() != folder)
            continue;
        if (temporary.isEmpty() || !namedAsTemporary(temporary) || note != notePath(notes, temporary)
            || removeLeft(temporary) == Left::Gone)
            ::unlink(QFile::encodeName(note).constData());
    }
}

void writingNotedIn(const QString &stateFolder)
{
    const std::lock_guard<std::mutex> held(g_leftLock);
    notesFolder() = stateFolder.isEmpty() ? QString() : QDir(stateFolder).filePath(QStringLiteral("Temporaries being written"));
}

void noteWriting(const QString &temporary)
{
    const QString notes = notesHere();
    if (notes.isEmpty() || temporary.isEmpty())
        return;
    const QByteArray folder = QFile::encodeName(notes);
    ::mkdir(folder.constData(), 0700);
    const QByteArray note = QFile::encodeName(notePath(notes, temporary));
    const int fd = ::open(note.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        const QByteArray line = QFile::encodeName(temporary) + '\n';
        if (::write(fd, line.constData(), size_t(line.size())) != ssize_t(line.size()))
            ::unlink(note.constData());
        ::close(fd);
    }
}

void forgetWriting(const QString &temporary)
{
    const QString notes = notesHere();
    if (!notes.isEmpty() && !temporary.isEmpty())
        ::unlink(QFile::encodeName(notePath(notes, temporary)).constData());
}

QString beginWriting(const QSaveFile &file)
{
    const QString temporary = temporaryOf(file);
    if (temporary.isEmpty())
        return {};
    // Another save's tidying never takes it while this is open. A file system without locks leaves
    // it unlocked: it is then never taken as left.
    ::flock(file.handle(), LOCK_EX | LOCK_NB);
    noteWriting(temporary);
    return temporary;
}

void endWriting(const QString &temporary)
{
    if (temporary.isEmpty())
        return;
    struct stat info {};
    if (::lstat(QFile::encodeName(temporary).constData(), &info) != 0 && errno == ENOENT) {
        forgetWriting(temporary);
        return;
    }
    noteLeft(temporary);
}

bool write(const QString &path, const QByteArray &data, Failure *failure, int permissions,
           const std::function<bool()> &givenUp)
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
    QString temporary;
    // After the file: its temporary is removed or committed by then.
    const auto noted = qScopeGuard([&temporary] { endWriting(temporary); });
    RewriteFile file(path);
    const auto failed = [&] {
        if (failure)
            *failure = failureOf(file, path);
        return false;
    };
    // Made with the permissions asked, it is never readable by others on the way.
    const bool opened = file.open(QFileDevice::Permissions(permissions));
    temporary = file.temporary();
    if (!opened) {
        failed();
        file.cancelWriting();
        return false;
    }
    if (permissions != 0)
        file.setPermissions(QFileDevice::Permissions(permissions));
    if (!writeAll(file, data)) {
        failed();
        file.cancelWriting();
        return false;
    }
    if (givenUp && givenUp()) {
        if (failure)
            *failure = {};
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        failed();
        file.cancelWriting();
        return false;
    }
    return true;
}

namespace {
std::mutex g_writersLock;
std::condition_variable g_writersEnded;
int g_writers = 0;
} // namespace

void writerBegins()
{
    const std::lock_guard<std::mutex> held(g_writersLock);
    ++g_writers;
}

void writerEnds()
{
    const std::lock_guard<std::mutex> held(g_writersLock);
    if (--g_writers == 0)
        g_writersEnded.notify_all();
}

void waitForWriters()
{
    std::unique_lock<std::mutex> held(g_writersLock);
    g_writersEnded.wait(held, [] { return g_writers == 0; });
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
