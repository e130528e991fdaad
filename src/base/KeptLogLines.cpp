#include "base/KeptLogLines.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace KeptLogLines {

QString fileName()
{
    return QStringLiteral("Unwritten log lines");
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
        out += QByteArray(a.held ? "h " : "w ") + (a.makeFolder ? "1 " : "0 ") + QByteArray::number(path.size()) + ' '
            + QByteArray::number(a.lines.size()) + '\n' + path + a.lines;
    }
    return out;
}

QList<Append> decode(const QByteArray &bytes, const QString &dataFolder)
{
    QList<Append> appends;
    if (!bytes.startsWith(header()) || dataFolder.isEmpty())
        return appends;
    const QString inside = QDir::cleanPath(dataFolder) + QLatin1Char('/');
    qsizetype at = header().size();
    while (at < bytes.size()) {
        // A record's line is short: a longer one is not the program's, and is not searched through.
        const char *start = bytes.constData() + at;
        const auto *found = static_cast<const char *>(std::memchr(start, '\n', size_t(qMin<qsizetype>(64, bytes.size() - at))));
        if (!found)
            break;
        const qsizetype end = at + (found - start);
        const QList<QByteArray> fields = bytes.mid(at, end - at).split(' ');
        if (fields.size() != 4 || (fields[0] != "h" && fields[0] != "w") || (fields[1] != "0" && fields[1] != "1"))
            break;
        bool pathOk = false;
        bool linesOk = false;
        const qint64 pathSize = fields[2].toLongLong(&pathOk);
        const qint64 linesSize = fields[3].toLongLong(&linesOk);
        const qint64 left = bytes.size() - end - 1;
        if (!pathOk || !linesOk || pathSize <= 0 || pathSize > 4096 || linesSize < 0 || pathSize > left
            || linesSize > left - pathSize)
            break;
        Append a;
        a.held = fields[0] == "h";
        a.makeFolder = fields[1] == "1";
        a.path = QFile::decodeName(bytes.mid(end + 1, pathSize));
        a.lines = bytes.mid(end + 1 + pathSize, linesSize);
        at = end + 1 + pathSize + linesSize;
        if (QDir::cleanPath(a.path) == a.path && a.path.startsWith(inside))
            appends << a;
    }
    return appends;
}

} // namespace KeptLogLines
