#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The file in the program's own folder that keeps the log lines the end of the program could not
// write, for the next start to append: a header line, then for each append a line with whether the
// file system held it at the end, whether its folder is made, and the sizes of its path and its
// lines, followed by the path and the lines themselves.
namespace KeptLogLines {

struct Append {
    QString path;
    QByteArray lines;
    bool makeFolder = false;
    // The writer was appending it when the program ended: it may have landed after all.
    bool held = false;
};

// A kept file larger than this is not the program's.
inline constexpr qint64 kCap = 64 * 1024 * 1024;

QString fileName();
QByteArray header();
// The records of appends, without the header.
QByteArray encode(const QList<Append> &appends);
// The appends of a kept file, up to the first record that is not whole or not the program's; only
// those whose path lies inside dataFolder, written as a clean absolute path, are taken.
QList<Append> decode(const QByteArray &bytes, const QString &dataFolder);

} // namespace KeptLogLines
