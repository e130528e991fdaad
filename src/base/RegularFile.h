#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

// The one way the program opens a file of its own accord (a log, the preferences, a document, a daily
// log read back): without waiting on whatever stands at the path, and only when that is a regular
// file. A FIFO there (a log collector's pipe) would hold the thread until another program opened its
// other end, and a device would never end; both are refused, as is a folder, with reason().
namespace RegularFile {

// The reason given for anything other than a regular file at the path.
QString reason();

// What stands at a path, a link followed: what an alert names when the path could not be opened.
enum class Kind { Missing, Regular, Folder, Fifo, Socket, Device, DanglingLink, Unknown };
Kind kindAt(const QString &path);

// Opens path into file (closed) in mode: ReadOnly, or WriteOnly or ReadWrite with Append, Unbuffered
// and ExistingOnly as QFile takes them; a missing file is made (mode 0666 less the umask) unless the
// mode is ReadOnly or ExistingOnly, and created then says this open made it. The file is opened
// through its handle, so file.fileName() is empty: the caller keeps the path. False, with the
// system's words (or reason()) in error and file left closed, when it cannot be opened.
bool open(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error = nullptr,
          bool *created = nullptr);

// Reads the whole file at path into bytes. False, with why in error, when it could not be opened or
// read in full.
bool read(const QString &path, QByteArray &bytes, QString *error = nullptr);

} // namespace RegularFile
