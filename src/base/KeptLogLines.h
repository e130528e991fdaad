#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// The file in the program's own folder that keeps the log lines the end of the program could not
// write, for the next start to append: a header line, then for each append a line with whether the
// file system held it at the end, whether its folder is made, and the sizes of its path and its
// lines, followed by the path and the lines themselves. The file has no bound: it is read one
// record at a time. The header says how far a start has appended it (the place of the first record
// not known to have landed, and whether that one was begun), rewritten in place as each record
// lands, so that a start held or ended half way never appends a landed record again.
namespace KeptLogLines {

struct Append {
    QString path;
    QByteArray lines;
    bool makeFolder = false;
    // The writer was appending it when the program ended: it may have landed after all.
    bool held = false;
};

// A record whose lines are larger than this is not the program's: the end writes a larger append
// as several records, cut where a line ends; those of one the file system held follow its first as
// its continuation, so that a start looks whether the whole of it landed.
inline constexpr qint64 kRecordCap = 64 * 1024 * 1024;

QString fileName();
// Beside it, the lock an end holds while an append the file system held may still land (and until
// its lines are kept): a start appends the kept lines only once it has the lock.
QString holdFileName();
// Beside it, what a start could not append (not a record of the program's, or meant for a place
// outside the data folder): kept for the user, never read again.
QString asideFileName();
// The header of a new kept file: nothing of it appended yet.
QByteArray header();
// The header that says every record before at has landed, and whether the one at at was begun.
QByteArray headerAt(qint64 at, bool begun);
// The size of every header header() and headerAt() make: it begins the file, rewritten in place.
inline constexpr qint64 kHeaderSize = 36;
// Reads the header of a kept file open at its start: false where it is none; else at and begun as
// the header says (a header of an earlier version says nothing was appended).
bool readHeader(QIODevice &file, qint64 &at, bool &begun);
// The records of appends, without the header.
QByteArray encode(const QList<Append> &appends);

enum class Read { Record, End, NotOurs };
// The next append of a kept file open at its header or after a record: Record with it in append
// (the records of one held append joined), End at the file's end, NotOurs where what follows is not
// a whole record of the program's (the file is then left anywhere past where that began).
Read next(QIODevice &file, Append &append);
// The path is inside dataFolder, written as a clean absolute path.
bool isInside(const QString &path, const QString &dataFolder);

// The appends of a kept file, up to the first record that is not whole or not the program's; only
// those whose path lies inside dataFolder are taken.
QList<Append> decode(const QByteArray &bytes, const QString &dataFolder);

} // namespace KeptLogLines
