/*
 * Formats the lines of the connection log, names the day's file and appends single lines to it
 * through a ConnectionLogFile that lives for one call.
 */
#include "session/ConnectionLog.h"

#include <QRegularExpression>

#include "base/AppFolders.h"
#include "session/ConnectionLogFile.h"

namespace ConnectionLog {

QString line(const QDateTime &when, const QString &text)
{
    // CR LF stands first among the alternatives; otherwise the pair would match as two line ends.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString body;
    // Nearly every line is one line ended by LF: it is spared the expression.
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    if (firstEnd == text.size() - 1 && !text.contains(QLatin1Char('\r'))) {
        body = text.chopped(1) + QStringLiteral("\r\n");
    } else {
        body = text;
        body.replace(lineEnd, QStringLiteral("\r\n"));
    }
    // Month and day carry no leading zeros, the time does: "3/7 09:05:02 ".
    return QStringLiteral("%1/%2 ").arg(when.date().month()).arg(when.date().day())
        + when.time().toString(QStringLiteral("hh:mm:ss ")) + body;
}

QString fileName(const QDate &day)
{
    return QStringLiteral("Connection Log ") + AppFolders::dayStamp(day) + QStringLiteral(".log");
}

bool append(const QString &folder, const QDateTime &when, const QString &line)
{
    // flush() inside append has waited for the write before the destructor hands over the closing
    // of the file.
    ConnectionLogFile file;
    return file.append(folder, when, line);
}

} // namespace ConnectionLog
