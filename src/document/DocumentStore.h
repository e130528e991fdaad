#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

// Moving a document's bytes to and from its file. A save goes through QSaveFile: the old file stays whole
// until the new one is complete and every write is checked; nothing is unlocked or deleted on the way. A new
// file is created readable and writable by its owner only; an existing one keeps its permissions.
namespace DocumentStore {

enum class SaveError { None, NoFile, NotWritable, Stream, Cancelled };

struct SaveResult {
    SaveError error = SaveError::None;
    // The stream's error code: 100 file does not exist, 101 not found, 102 no permission, 103 out of
    // space or memory, 104 in use, 105 bad name; the platform's own code otherwise.
    int code = 0;
    // The folder that holds the file, as the platform writes paths.
    QString folder;
    // The platform's own words for the failure.
    QString detail;
    bool ok() const { return error == SaveError::None; }
};

// True for an existing file that may be written, or a new one in a folder that may be written.
bool isWritable(const QString &path);

// A place that cannot be written is NotWritable; one whose folder the file system cannot look at (a
// share whose server went) is Stream with SafeFile::kFolderNotAnswering, not a fault of the user's rights.
// givenUp, when given, is asked before the file is opened and before it is put in place: true leaves the
// old file whole (Cancelled).
SaveResult save(const QString &path, const QByteArray &bytes, const std::function<bool()> &givenUp = {});

// The stream code of a platform file error.
int streamCode(QFileDevice::FileError error);

struct ReadResult {
    bool ok = false;
    QByteArray bytes;
    QString detail;
};
// Reads the whole file; anything but a regular file (refused without waiting on it), a file that
// cannot be opened or one that ends short of its size fails.
ReadResult read(const QString &path);

// Tests put a failing file in place of QSaveFile; null restores it.
using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;
void setSaveFileFactory(SaveFileFactory factory);

} // namespace DocumentStore
