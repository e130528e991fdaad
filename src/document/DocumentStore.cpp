#include "document/DocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/SafeFile.h"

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

SaveResult failed(const QFileDevice &file, const QString &path)
{
    const SafeFile::Failure f = SafeFile::failureOf(file, path);
    SaveResult r;
    r.error = SaveError::Stream;
    r.code = f.code;
    r.folder = f.folder;
    r.detail = f.reason;
    return r;
}

} // namespace

bool isWritable(const QString &path)
{
    return SafeFile::isWritable(path);
}

int streamCode(QFileDevice::FileError error)
{
    return SafeFile::streamCode(error);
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
    std::unique_ptr<QSaveFile> file = makeSaveFile(path);
    if (!file->open(QIODevice::WriteOnly))
        return failed(*file, path);
    if (!SafeFile::writeAll(*file, bytes) || !SafeFile::commit(*file))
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
