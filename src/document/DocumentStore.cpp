#include "document/DocumentStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include "base/RegularFile.h"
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

SaveResult save(const QString &path, const QByteArray &bytes, const std::function<bool()> &givenUp)
{
    SaveResult r;
    r.folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (path.isEmpty()) {
        r.error = SaveError::NoFile;
        return r;
    }
    const auto cancelled = [&] {
        r.error = SaveError::Cancelled;
        return r;
    };
    if (givenUp && givenUp())
        return cancelled();
    if (!isWritable(path)) {
        // The look that found it so tells a place closed to the user from a folder that does not answer.
        const SafeFile::Failure f = SafeFile::failureOf(QFile(path), path);
        const bool answers = f.kind != SafeFile::Failure::Kind::Stream || f.code != SafeFile::kFolderNotAnswering;
        r.error = answers ? SaveError::NotWritable : SaveError::Stream;
        r.code = answers ? 0 : f.code;
        r.detail = answers ? QString() : f.reason;
        return r;
    }
    // What a save here left when its run was killed or its folder's server went.
    SafeFile::tidyLeftIn(path);
    const bool existed = QFileInfo::exists(path);
    QString temporary;
    // After the file: its temporary is removed or committed by then.
    const auto noted = qScopeGuard([&temporary] { SafeFile::endWriting(temporary); });
    std::unique_ptr<QSaveFile> file = makeSaveFile(path);
    if (!file->open(QIODevice::WriteOnly))
        return failed(*file, path);
    temporary = SafeFile::beginWriting(*file);
    // A document holds the account password: a new one is its owner's alone, before anything is written.
    // An existing file keeps the permissions its owner gave it.
    if (!existed && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        SaveResult f = failed(*file, path);
        file->cancelWriting();
        return f;
    }
    if (!SafeFile::writeAll(*file, bytes))
        return failed(*file, path);
    if (givenUp && givenUp()) {
        file->cancelWriting();
        return cancelled();
    }
    if (!SafeFile::commit(*file))
        return failed(*file, path);
    return r;
}

ReadResult read(const QString &path)
{
    ReadResult r;
    r.ok = RegularFile::read(path, r.bytes, &r.detail);
    return r;
}

void setSaveFileFactory(SaveFileFactory f)
{
    factory() = std::move(f);
}

} // namespace DocumentStore
