#include "DailyBounceLog.h"

#include <QDir>

#include <utility>

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/LogWriter.h"
#include "bouncelist/BounceStatus.h"

namespace DailyBounceLog {

QString line(const QString &kind, const QString &address, const QString &reason, const QDateTime &date,
             qint64 count)
{
    const QLatin1Char tab('\t');
    return (BounceStatus::isHardWord(kind) ? QStringLiteral("1") : QStringLiteral("0")) + tab + address + tab
        + reason + tab + AppFolders::dayStamp(date.date()) + tab + QString::number(count);
}

QString filePath(const QDate &day)
{
    // The folder is fixed for the run (the writer makes it when missing); finding it anew costs more
    // than the write.
    static const QString folder = AppFolders::bounceLists();
    return QDir(folder).filePath(AppFolders::dayStamp(day) + QStringLiteral(".list"));
}

void Bounce_Log(const QString &text)
{
    Bounce_Log(QStringList{text});
}

void Bounce_Log(const QStringList &lines)
{
    QByteArray data;
    for (const QString &line : lines)
        data += line.toUtf8() + "\r\n";
    // The day is the day the bounce was listed, however long the writer waits.
    const QString path = filePath(Clock::now().date());
    const qsizetype count = lines.size();
    LogWriter::appendLines(path, data, [count](bool landed, const QString &error) {
        // A FIFO in the file's place or a full disk refuses every line of a long session: the first loss
        // is said, the next ones only after a line was written again. Only the writer's thread keeps it.
        static bool failing = false;
        if (landed) {
            failing = false;
            return;
        }
        if (!std::exchange(failing, true))
            ErrorLog::log(QStringLiteral("[Dlg_Main] Bounce_Log (method)"),
                          QStringLiteral("Daily bounce log not written: ") + error
                              + QStringLiteral(" (%1 lines lost; the lines after them are lost unsaid until a write succeeds)")
                                    .arg(count));
    }, true);
}

} // namespace DailyBounceLog
