#pragma once

#include <functional>

#include <QByteArray>
#include <QFile>
#include <QString>

class QSaveFile;

// The one place that writes files. A rewrite goes through QSaveFile, so the old file stays whole until
// the new one is complete; an append adds whole lines to a log or nothing at all.
namespace SafeFile {

// Why a save failed, in the terms of the save alert.
struct Failure {
    enum class Kind { None, NoFile, NotWritable, Stream };
    Kind kind = Kind::None;
    // The stream's error code (Stream): see streamCode().
    int code = 0;
    // The folder that holds the file, as the platform writes paths.
    QString folder;
    // The system's own words for the failure.
    QString reason;
    bool failed() const { return kind != Kind::None; }
};

// True for an existing file that may be written, or a new one in a folder that may be written.
bool isWritable(const QString &path);

// The stream code of a platform file error: 100 file does not exist, 101 not found, 102 no permission,
// 103 out of space or memory, 104 in use, 105 bad name; the platform's own code otherwise.
int streamCode(QFileDevice::FileError error);
// The stream code of a folder the file system could not answer for (a network share whose server went):
// not a fault of the user's rights.
inline constexpr int kFolderNotAnswering = 106;

// The failure that file reports for path: NotWritable when the place answers that it cannot be written
// (a folder closed to the user or missing, something other than a file at the path), Stream with
// kFolderNotAnswering when the folder cannot be looked at otherwise, else Stream with the file's error.
// The reason is the system's own words.
Failure failureOf(const QFileDevice &file, const QString &path);

// Writes all of data to an open file. False when any of it did not reach the file; the file's error()
// and errorString() then name the system's cause (a full disk is QFileDevice::ResourceError).
bool writeAll(QFileDevice &file, const QByteArray &data);
// Flushes, then commits. When either fails nothing is committed, the file's error names the cause, and
// the new file is dropped when the QSaveFile goes; the old file is kept.
bool commit(QSaveFile &file);

// A rewrite's temporary file that its failure left behind (the folder's server went as it was written,
// so it could not be removed): noted by its name, and removed by the next write into that folder,
// tidyLeftIn(), once the folder lets it go. Nothing else in the folder is touched.
void noteLeft(const QString &temporary);
// The name of the temporary file a rewrite holds open; empty where it has none (one the file system
// keeps nameless until the commit).
QString temporaryOf(const QSaveFile &file);
// Removes the temporaries noted in the folder of path, where its file system lets them go now, and
// those a run that was killed or whose folder went left there (noted in the program's own folder,
// writingNotedIn), unless a save is writing one now.
void tidyLeftIn(const QString &path);

// The program's own folder, where the temporary of each rewrite (a save, an export) is noted while it
// is written, so that one a killed run or a dead folder leaves is known as the program's own by any
// later run. Empty (the start): noted in memory only.
void writingNotedIn(const QString &stateFolder);
// The rewrite file, just opened, begins: its temporary (where it has one) is locked for as long as it
// is open, so that no tidying takes it from a save under way, and noted. Returns its name.
QString beginWriting(const QSaveFile &file);
// Notes temporary as written now, before its create is asked (RewriteFile): one a killed run or a
// folder whose server went as it was made leaves is known as the program's own.
void noteWriting(const QString &temporary);
// The note of a temporary that turned out to be another's file (its name was taken) goes.
void forgetWriting(const QString &temporary);
// The rewrite whose temporary beginWriting() named has ended: its note goes where the temporary went
// (committed or removed); else it is noted as left.
void endWriting(const QString &temporary);

// Replaces path with data atomically. permissions, when non-zero, are QFileDevice::Permissions bits.
// Returns false, with why in failure, when the file could not be written; the old file is then kept.
// Anything but a regular file at path (a FIFO, a device, a folder) is left in place: NotWritable.
// givenUp, when given, is asked once the new file is written, before it is put in place: true drops it
// and keeps the old file (false, failure kind None).
bool write(const QString &path, const QByteArray &data, Failure *failure = nullptr, int permissions = 0,
           const std::function<bool()> &givenUp = {});

// A write handed to a thread of its own (an export's, a print's), counted from before it is handed on
// until it has ended, so that the program's end waits for it: a thread ended with the program would
// leave its temporary in the user's folder.
void writerBegins();
void writerEnds();
// Waits until every counted write has ended.
void waitForWriters();

// Removes path (a link itself, not what it leads to). True when nothing is left there, nothing having
// been there included; else false, with why in failure: NotWritable where the folder may not be
// written (closed to the user, read only, held by its flags) or a folder stands at path, Stream with
// kFolderNotAnswering where the folder cannot be looked at otherwise, else Stream with the system's cause.
bool remove(const QString &path, Failure *failure = nullptr);

// Appends data (one or more complete lines) to path, creating the file. Returns false, with the
// system's reason in error, when it failed; the file is then left as it was. Anything but a regular
// file at path is refused without waiting on it (RegularFile).
bool append(const QString &path, const QByteArray &data, QString *error = nullptr);
// The same on a file held open for appending without a buffer, opened from path; created says the file
// did not exist before this append, so that a failure removes it rather than cutting it back.
bool appendTo(QFile &file, const QString &path, const QByteArray &data, bool created, QString *error = nullptr);

} // namespace SafeFile
