/*
 * Stamps the caller's text from one clock reading, hands it to the log writer as UTF-8, and
 * reports only the first of a run of failed writes.
 */
#include "PointerLog.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/LogWriter.h"

#include <QDateTime>
#include <QDir>

#include <utility>

void PointerLog::write(const QString &text) const
{
    // Read once, so that the line's stamp and the file's day agree across midnight.
    const QDateTime now = Clock::now();
    // Month and day are unpadded: 7 March gives "3/7 09:05:02 " before the text.
    const QString line = QStringLiteral("%1/%2 ").arg(now.date().month()).arg(now.date().day())
        + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text;
    const QString folder = m_folder;
    const QString path = QDir(folder).filePath(QStringLiteral("Pointer Log ") + AppFolders::dayStamp(now.date())
                                               + QStringLiteral(".log"));
    // Captures nothing, so it needs no live PointerLog; the flag is shared by all of them.
    LogWriter::appendLines(path, line.toUtf8(), [](bool landed, const QString &error) {
        // Said once until a line is written again, as the other daily logs do; only the writer keeps it.
        static bool failing = false;
        if (landed)
            failing = false;
        else if (!std::exchange(failing, true))
            ErrorLog::log(QStringLiteral("[MAIL_Socket] POP3_Pointer_Log (method)"),
                          QStringLiteral("Pointer log not written: ") + error
                              + QStringLiteral(" (the lines after it are lost unsaid until a write succeeds)"));
    }, true);
}
