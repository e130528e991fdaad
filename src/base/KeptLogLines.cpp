/*
 * Turns appends into the bytes of a kept file and back. The file is a header followed by records,
 * each a short text line with the sizes of the path and lines that follow it, so neither needs
 * escaping. encode cuts large appends through pieces; next reads through record and joins the
 * pieces of a held append again. A reader has to call readHeader before the first next, because
 * both work from the device's current position.
 */
#include "base/KeptLogLines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace KeptLogLines {

namespace {

// The records of one append, its lines cut where a line ends so that none is over kRecordCap.
QList<QByteArray> pieces(const Append &a)
{
    // Empty lines pass here too and give one record, where the loop below would give none.
    if (a.lines.size() <= kRecordCap)
        return {a.lines};
    QList<QByteArray> out;
    qsizetype at = 0;
    while (at < a.lines.size()) {
        // With a cap of 10, "abcd\nefghijk\n" has its last line end within reach at 4, so the
        // pieces are 5 and 8 bytes.
        qsizetype end = qMin<qsizetype>(at + kRecordCap, a.lines.size());
        if (end < a.lines.size()) {
            const qsizetype lineEnd = a.lines.lastIndexOf('\n', end - 1);
            // The search can run back past at. Taking a line end at at - 1 would give an empty
            // piece and an endless loop, so a line longer than the cap is cut at the cap instead.
            if (lineEnd >= at)
                end = lineEnd + 1;
        }
        out << a.lines.mid(at, end - at);
        at = end;
    }
    return out;
}

} // namespace

QString fileName()
{
    return QStringLiteral("Unwritten log lines");
}

QString asideFileName()
{
    return QStringLiteral("Log lines not written back");
}

QString holdFileName()
{
    return QStringLiteral("Unwritten log lines held");
}

namespace {
const QByteArray kFirstHeader = QByteArrayLiteral("Kept log lines 1\n");
const QByteArray kHeaderStart = QByteArrayLiteral("Kept log lines 2 ");
} // namespace

QByteArray header()
{
    return headerAt(kHeaderSize, false);
}

QByteArray headerAt(qint64 at, bool begun)
{
    return kHeaderStart + QByteArray::number(at, 16).rightJustified(16, '0') + (begun ? " 1\n" : " 0\n");
}

bool readHeader(QIODevice &file, qint64 &at, bool &begun)
{
    const QByteArray line = file.readLine(kHeaderSize + 1);
    begun = false;
    // The older header holds no progress, so at is simply where its records begin, 17.
    if (line == kFirstHeader) {
        at = line.size();
        return true;
    }
    // The size is checked first, as the fixed positions read below rely on it.
    if (line.size() != kHeaderSize || !line.startsWith(kHeaderStart) || !line.endsWith('\n'))
        return false;
    bool ok = false;
    at = line.mid(kHeaderStart.size(), 16).toLongLong(&ok, 16);
    const char flag = line.at(kHeaderSize - 2);
    begun = flag == '1';
    // A place below kHeaderSize would point into the header itself. When this is false, at and
    // begun may already have been changed and mean nothing.
    return ok && at >= kHeaderSize && line.at(kHeaderSize - 3) == ' ' && (flag == '0' || flag == '1');
}

QByteArray encode(const QList<Append> &appends)
{
    QByteArray out;
    for (const Append &a : appends) {
        // The size written is that of the encoded path in bytes, not of the QString in characters.
        const QByteArray path = QFile::encodeName(a.path);
        bool first = true;
        for (const QByteArray &lines : pieces(a)) {
            // What follows a held append's first record is its continuation: a start looks at it whole.
            const char *kind = !a.held ? "w " : first ? "h " : "c ";
            // A path "/d/a.log" with lines "x\n", neither held nor needing its folder, gives "w 0
            // 8 2\n/d/a.log" and then the lines.
            out += QByteArray(kind) + (a.makeFolder ? "1 " : "0 ") + QByteArray::number(path.size()) + ' '
                + QByteArray::number(lines.size()) + '\n' + path + lines;
            first = false;
        }
    }
    return out;
}

namespace {

// One record, whatever its kind ('h', 'w' or 'c' in kind).
Read record(QIODevice &file, Append &append, char &kind)
{
    if (file.atEnd())
        return Read::End;
    // A record's line is short: a longer one is not the program's, and is not searched through.
    const QByteArray line = file.readLine(65);
    if (!line.endsWith('\n'))
        return Read::NotOurs;
    const QList<QByteArray> fields = line.chopped(1).split(' ');
    if (fields.size() != 4 || (fields[0] != "h" && fields[0] != "w" && fields[0] != "c")
        || (fields[1] != "0" && fields[1] != "1"))
        return Read::NotOurs;
    bool pathOk = false;
    bool linesOk = false;
    const qint64 pathSize = fields[2].toLongLong(&pathOk);
    const qint64 linesSize = fields[3].toLongLong(&linesOk);
    const qint64 left = file.size() - file.pos();
    // Both sizes are held against the bytes left before anything is read, so a damaged size cannot
    // ask for a huge buffer. pathSize is compared first, which keeps left - pathSize from going
    // negative.
    if (!pathOk || !linesOk || pathSize <= 0 || pathSize > 4096 || linesSize < 0 || linesSize > kRecordCap
        || pathSize > left || linesSize > left - pathSize)
        return Read::NotOurs;
    const QByteArray path = file.read(pathSize);
    QByteArray lines = file.read(linesSize);
    if (path.size() != pathSize || lines.size() != linesSize)
        return Read::NotOurs;
    // append and kind are set only once the record is known to be whole.
    kind = fields[0].at(0);
    append.held = kind != 'w';
    append.makeFolder = fields[1] == "1";
    append.path = QFile::decodeName(path);
    append.lines = std::move(lines);
    return Read::Record;
}

} // namespace

Read next(QIODevice &file, Append &append)
{
    char kind = 0;
    const Read first = record(file, append, kind);
    if (first != Read::Record)
        return first;
    // A continuation is valid only behind its first record, and the loop below takes those.
    if (kind == 'c')
        return Read::NotOurs;
    // The pieces of an append that was not held stay separate appends.
    if (kind != 'h')
        return first;
    for (;;) {
        // Noted so that a record which does not continue this one, or is not whole, is left for
        // the following call to read.
        const qint64 at = file.pos();
        Append more;
        if (file.atEnd() || !file.peek(2).startsWith("c ") || record(file, more, kind) != Read::Record) {
            file.seek(at);
            return first;
        }
        if (more.path != append.path)
            return Read::NotOurs;
        append.lines += more.lines;
    }
}

bool isInside(const QString &path, const QString &dataFolder)
{
    // The clean path test refuses "/data/../etc/x", and the added slash keeps "/database/x" from
    // counting as inside "/data".
    return !dataFolder.isEmpty() && QDir::cleanPath(path) == path
        && path.startsWith(QDir::cleanPath(dataFolder) + QLatin1Char('/'));
}

QList<Append> decode(const QByteArray &bytes, const QString &dataFolder)
{
    QList<Append> appends;
    if (dataFolder.isEmpty())
        return appends;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    qint64 at = 0;
    bool begun = false;
    // Only the header's validity counts here: records before at are returned as well.
    if (!readHeader(buffer, at, begun))
        return appends;
    Append a;
    // End and NotOurs both stop the loop, while a record outside dataFolder is merely passed over.
    while (next(buffer, a) == Read::Record)
        if (isInside(a.path, dataFolder))
            appends << a;
    return appends;
}

} // namespace KeptLogLines
