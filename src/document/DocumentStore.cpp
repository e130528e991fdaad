#include "document/DocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DocumentStore {

namespace {

SaveFileFactory &factory()
{
    static SaveFileFactory f;
    return f;
}

std::unique_ptr<QSaveFile> makeSaveFile(const QString &path)
{
    if (factory())
        return factory()(path);
    return std::make_unique<QSaveFile>(path);
}

SaveResult failed(QFileDevice &file, const QString &path)
{
    SaveResult r;
    r.error = SaveError::Stream;
    // A device that failed a write without naming its error still failed it.
    r.code = streamCode(file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error());
    r.folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    r.detail = file.errorString();
    return r;
}

} // namespace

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

SaveResult save(const QString &path, const QByteArray &bytes)
{
    SaveResult r;
    r.folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (path.isEmpty()) {
        r.error = SaveError::NoFile;
        return r;
    }
    if (!isWritable(path)) {
        r.error = SaveError::NotWritable;
        return r;
    }
    const bool existed = QFileInfo::exists(path);
    std::unique_ptr<QSaveFile> file = makeSaveFile(path);
    if (!file->open(QIODevice::WriteOnly))
        return failed(*file, path);
    // A document holds the account password: a new one is its owner's alone, before anything is written.
    // An existing file keeps the permissions its owner gave it.
    if (!existed && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        SaveResult f = failed(*file, path);
        file->cancelWriting();
        return f;
    }
    // A short write (disk full) only shows when the buffer is flushed; commit() reports the rest.
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        SaveResult f = failed(*file, path);
        file->cancelWriting();
        return f;
    }
    if (!file->commit())
        return failed(*file, path);
    return r;
}

ReadResult read(const QString &path)
{
    ReadResult r;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        r.detail = file.errorString();
        return r;
    }
    const qint64 size = file.size();
    r.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || r.bytes.size() < size) {
        r.detail = file.errorString();
        r.bytes.clear();
        return r;
    }
    r.ok = true;
    return r;
}

void setSaveFileFactory(SaveFileFactory f)
{
    factory() = std::move(f);
}

} // namespace DocumentStore
