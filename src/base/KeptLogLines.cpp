#include "base/KeptLogLines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace KeptLogLines {

namespace {

// The records of one append, its lines cut where a line ends so that none is over kRecordCap.
QList<QByteArray> pieces(const Append &a)
{
    if (a.held || a.lines.size() <= kRecordCap)
        return {a.lines};
    QList<QByteArray> out;
    qsizetype at = 0;
    while (at < a.lines.size()) {
        qsizetype end = qMin<qsizetype>(at + kRecordCap, a.lines.size());
        if (end < a.lines.size()) {
            const qsizetype lineEnd = a.lines.lastIndexOf('\n', end - 1);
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

QByteArray header()
{
    return QByteArrayLiteral("Kept log lines 1\n");
}

QByteArray encode(const QList<Append> &appends)
{
    QByteArray out;
    for (const Append &a : appends) {
        const QByteArray path = QFile::encodeName(a.path);
        for (const QByteArray &lines : pieces(a))
            out += QByteArray(a.held ? "h " : "w ") + (a.makeFolder ? "1 " : "0 ") + QByteArray::number(path.size())
                + ' ' + QByteArray::number(lines.size()) + '\n' + path + lines;
    }
    return out;
}

Read next(QIODevice &file, Append &append)
{
    if (file.atEnd())
        return Read::End;
    // A record's line is short: a longer one is not the program's, and is not searched through.
    const QByteArray line = file.readLine(65);
    if (!line.endsWith('\n'))
        return Read::NotOurs;
    const QList<QByteArray> fields = line.chopped(1).split(' ');
    if (fields.size() != 4 || (fields[0] != "h" && fields[0] != "w") || (fields[1] != "0" && fields[1] != "1"))
        return Read::NotOurs;
    bool pathOk = false;
    bool linesOk = false;
    const qint64 pathSize = fields[2].toLongLong(&pathOk);
    const qint64 linesSize = fields[3].toLongLong(&linesOk);
    const qint64 left = file.size() - file.pos();
    if (!pathOk || !linesOk || pathSize <= 0 || pathSize > 4096 || linesSize < 0 || linesSize > kRecordCap
        || pathSize > left || linesSize > left - pathSize)
        return Read::NotOurs;
    const QByteArray path = file.read(pathSize);
    QByteArray lines = file.read(linesSize);
    if (path.size() != pathSize || lines.size() != linesSize)
        return Read::NotOurs;
    append.held = fields[0] == "h";
    append.makeFolder = fields[1] == "1";
    append.path = QFile::decodeName(path);
    append.lines = std::move(lines);
    return Read::Record;
}

bool isInside(const QString &path, const QString &dataFolder)
{
    return !dataFolder.isEmpty() && QDir::cleanPath(path) == path
        && path.startsWith(QDir::cleanPath(dataFolder) + QLatin1Char('/'));
}

QList<Append> decode(const QByteArray &bytes, const QString &dataFolder)
{
    QList<Append> appends;
    if (!bytes.startsWith(header()) || dataFolder.isEmpty())
        return appends;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(header().size());
    Append a;
    while (next(buffer, a) == Read::Record)
        if (isInside(a.path, dataFolder))
            appends << a;
    return appends;
}

} // namespace KeptLogLines
