#include "base/ProgramTemporary.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

QString prefix()
{
    return QStringLiteral("Quorvane-%1-").arg(::geteuid());
}

} // namespace

ProgramTemporary::~ProgramTemporary()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

std::shared_ptr<ProgramTemporary> ProgramTemporary::make(const QString &kind, const QString &suffix)
{
    const QDir temp(QDir::tempPath());
    // Made under a name no start tidies, and named as a temporary only once locked: a start that
    // comes between would take its free lock for a crashed run's.
    QByteArray making = QFile::encodeName(temp.filePath(prefix() + QStringLiteral("making-XXXXXX") + suffix));
    const int lock = ::mkostemps(making.data(), int(QFile::encodeName(suffix).size()), O_CLOEXEC);
    if (lock < 0)
        return {};
    const QString made = QFile::decodeName(making);
    const QString random = made.mid(made.size() - suffix.size() - 6, 6);
    const QByteArray named = QFile::encodeName(temp.filePath(prefix() + kind + QLatin1Char('-') + random + suffix));
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), named.constData()) != 0) {
        ::unlink(making.constData());
        ::close(lock);
        return {};
    }
    return std::shared_ptr<ProgramTemporary>(new ProgramTemporary(QFile::decodeName(named), lock));
}

void ProgramTemporary::remove()
{
    if (m_lock < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(std::exchange(m_lock, -1));
}

int ProgramTemporary::tidyLeft()
{
    const QDir temp(QDir::tempPath());
    const QStringList names = temp.entryList({prefix() + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString &name : names) {
        // Only a temporary of a kind (the mark that a program runs lives beside them, as a folder).
        if (name.mid(prefix().size()).startsWith(QLatin1String("making-")))
            continue;
        const QByteArray path = QFile::encodeName(temp.filePath(name));
        const int file = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat info {};
        if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::flock(file, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(file);
    }
    return removed;
}
