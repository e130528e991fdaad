#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// The file in the program's own folder that keeps the log lines the end of the program could not
// write, for the next start to append: a header line, then for each append a line with whether the
// file system held it at the end, whether its folder is made, and the sizes of its path and its
// lines, followed by the path and the lines themselves. The file has no bound: it is read one
// record at a time.
namespace KeptLogLines {

struct Append {
    QString path;
    QByteArray lines;
    bool makeFolder = false;
    // The writer was appending it when the program ended: it may have landed after all.
    bool held = false;
};

// A record whose lines are larger than this is not the program's: the end writes a larger append
// as several records, cut where a line ends (one the file system held excepted, which the writer
// never makes this large).
inline constexpr qint64 kRecordCap = 64 * 1024 * 1024;

QString fileName();
// Beside it, what a start could not append (not a record of the program's, or meant for a place
// outside the data folder): kept for the user, never read again.
QString asideFileName();
QByteArray header();
// The records of appends, without the header.
QByteArray encode(const QList<Append> &appends);

enum class Read { Record, End, NotOurs };
// The next record of a kept file open at its header or after a record: Record with it in append,
// End at the file's end, NotOurs where what follows is not a whole record of the program's (the
// file is then left anywhere past where that began).
Read next(QIODevice &file, Append &append);
// The path is inside dataFolder, written as a clean absolute path.
bool isInside(const QString &path, const QString &dataFolder);

// The appends of a kept file, up to the first record that is not whole or not the program's; only
// those whose path lies inside dataFolder are taken.
QList<Append> decode(const QByteArray &bytes, const QString &dataFolder);

} // namespace KeptLogLines
