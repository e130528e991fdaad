/*
 * Reads a file's creation date and its comma-separated tags from an extended attribute, and puts
 * them back on a file at a given path.
 */
#include "base/FileTags.h"

#include "base/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/types.h>
#include <sys/xattr.h>

namespace FileTags {

namespace {
const char *const kTagAttribute = "user.xdg.tags";
}

Info read(const QString &path)
{
    Info info;
    const QFileInfo file(path);
    if (!file.exists())
        return info;
    info.created = file.birthTime();
    const QByteArray name = QFile::encodeName(path);
    char buffer[4096];
    // The attribute has no closing zero, so n gives its length; a missing one gives -1 and leaves
    // the tags empty.
    const ssize_t n = ::getxattr(name.constData(), kTagAttribute, buffer, sizeof buffer);
    if (n > 0) {
        for (const QString &tag : QString::fromUtf8(buffer, n).split(QLatin1Char(','), Qt::SkipEmptyParts))
            info.tags << tag;
    }
    return info;
}

void restore(const QString &path, const Info &info)
{
    if (!QFileInfo::exists(path))
        return;
    if (info.created.isValid()) {
        QFile file;
        // Most Linux file systems do not let a program set the creation date; the attempt then fails quietly.
        if (RegularFile::open(file, path, QIODevice::ReadWrite | QIODevice::ExistingOnly))
            file.setFileTime(info.created, QFileDevice::FileBirthTime);
    }
    // With no tags to restore, an attribute already on the file stays as it is.
    if (info.tags.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    // Tags "red" and "blue" are stored as "red,blue", the form read() splits.
    const QByteArray value = info.tags.join(QLatin1Char(',')).toUtf8();
    ::setxattr(name.constData(), kTagAttribute, value.constData(), size_t(value.size()), 0);
}

} // namespace FileTags
