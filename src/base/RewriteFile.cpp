#include "base/RewriteFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

#include "base/FileLook.h"
#include "base/SafeFile.h"

namespace {
// Names tried before the create gives up: each taken one is another's file, left alone.
constexpr int kNamesTried = 16;

// The file's name, a dot and six letters, as a rewrite names its temporary.
QString temporaryName(const QString &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString name = target + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return name;
}
} // namespace

RewriteFile::RewriteFile(const QString &path) : m_path(path) {}

RewriteFile::~RewriteFile()
{
    if (m_open)
        cancelWriting();
}

bool RewriteFile::open(QFileDevice::Permissions created)
{
    const QFileInfo info(m_path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo there(target);
    const bool existed = there.exists();
    // A file its owner made read only stays as it is.
    if (existed && !there.isWritable()) {
        setErrorString(qt_error_string(EACCES));
        return false;
    }
    const QFileDevice::Permissions kept = existed ? there.permissions() : QFileDevice::Permissions();
    for (int tried = 0; tried < kNamesTried; ++tried) {
        m_temporary = temporaryName(target);
        SafeFile::noteWriting(m_temporary);
        FileLook::beforeRead(m_temporary);
        setFileName(m_temporary);
        const bool made = created ? QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly, created)
                                  : QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (made) {
            m_open = true;
            // Another save's tidying never takes it while it is open. A file system without locks
            // leaves it unlocked: it is then never taken as left.
            ::flock(handle(), LOCK_EX | LOCK_NB);
            if (existed)
                setPermissions(kept);
            return true;
        }
        if (errno != EEXIST)
            return false; // the name stays noted: the create may have made it
        // Another's file by that name: neither noted nor touched.
        SafeFile::forgetWriting(m_temporary);
        m_temporary.clear();
    }
    return false;
}

bool RewriteFile::commit()
{
    if (!m_open)
        return false;
    if (!flush()) {
        // A write cut short (the disk filled up part way) reports no cause; trying the rest again meets
        // the cause itself, so the error names it.
        flush();
        return false;
    }
    if (::fsync(handle()) != 0) {
        setErrorString(qt_error_string(errno));
        return false;
    }
    close();
    m_open = false;
    const QFileInfo info(m_path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        setErrorString(qt_error_string(errno));
        ::unlink(QFile::encodeName(m_temporary).constData());
        return false;
    }
    return true;
}

void RewriteFile::cancelWriting()
{
    if (m_open) {
        close();
        m_open = false;
    }
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}
