#include "session/ConnectionLog.h"

#include <QRegularExpression>

#include "base/AppFolders.h"
#include "session/ConnectionLogFile.h"

namespace ConnectionLog {

QString line(const QDateTime &when, const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString body = text;
    body.replace(lineEnd, QStringLiteral("\r\n"));
    return QStringLiteral("%1/%2 ").arg(when.date().month()).arg(when.date().day())
        + when.time().toString(QStringLiteral("hh:mm:ss ")) + body;
}

QString screenLines(const QString &text)
{
    // A log's lines end in LF (CR LF or the view's own): the cut falls after the last line end but
    // kScreenLines, so the lines after it are no more than the Log tab holds.
    qsizetype ends = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text.at(i) == QLatin1Char('\n') && ++ends == kScreenLines)
            return text.mid(i + 1);
    return text;
}

QString fileName(const QDate &day)
{
    return QStringLiteral("Connection Log ") + AppFolders::dayStamp(day) + QStringLiteral(".log");
}

bool append(const QString &folder, const QDateTime &when, const QString &line)
{
    ConnectionLogFile file;
    return file.append(folder, when, line);
}

} // namespace ConnectionLog
