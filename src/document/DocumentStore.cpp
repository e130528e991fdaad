#include "document/DocumentStore.h"

#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/SafeFile.h"
#include "document/DocumentFileReader.h"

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
    if (!SafeFile::writeAll(*file, bytes) || !SafeFile::commit(*file))
        return failed(*file, path);
    return r;
}

ReadResult read(const QString &path)
{
    ReadResult r;
    DocumentFileReader reader(path);
    if (reader.open()) {
        while (!reader.readSome(std::numeric_limits<qint64>::max())) {
        }
    }
    if (reader.failed()) {
        r.detail = reader.errorString();
        return r;
    }
    r.bytes = reader.takeBytes();
    r.ok = true;
    return r;
}

void setSaveFileFactory(SaveFileFactory f)
{
    factory() = std::move(f);
}

} // namespace DocumentStore
