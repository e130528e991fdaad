/*
 * Checks what ErrorLog leaves behind for an entry: a stamped line in a file per day, and a copy in
 * the system log. Each test pins the clock, writes, and waits for LogWriter before it compares,
 * since the lines reach the files later than the calls. System log entries are caught in a list
 * that all tests share and that is emptied before each one, while every test or data row writes to
 * a folder of its own.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/LogWriter.h"

namespace {

QStringList g_systemLog;
void captureSystemLog(const QString &entry)
{
    g_systemLog << entry;
}

// Not set back between tests: the count of 1 holds because a single test installs the handler.
int g_handled = 0;
void handlerThatLogsAgain(const QString &location, const QString &message)
{
    ++g_handled;
    ErrorLog::log(location + QStringLiteral(" again"), message);
}

// A file that can't be opened reads as empty, so a missing log fails the comparison with an
// expected line.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

class TstErrorLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;

private slots:
    void initTestCase() { ErrorLog::setSystemLogSink(&captureSystemLog); }

    void init()
    {
        // Runs for each data row too, so the row's tag is part of the name: lines_guard for the
        // first row. Without it the rows would share a folder and the check for a single file
        // would fail.
        m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('_')
                                  + QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(m_folder);
        g_systemLog.clear();
    }

    // An invalid time releases the pin, also after a test that failed halfway.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void lines_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("guard") << at(2021, 3, 9, 8, 5, 7) << "[Main] Prefs_Load (method)" << "Nil Object Exception"
                               << "2021-03-09.log" << QByteArray("2021-03-09 08:05:07 [Main] Prefs_Load (method) - Nil Object Exception\n");
        QTest::newRow("last second of the day") << at(2026, 12, 31, 23, 59, 59) << "[Dlg_Main] Bounce_Add (method)" << "Out of Bounds Exception"
                                                << "2026-12-31.log" << QByteArray("2026-12-31 23:59:59 [Dlg_Main] Bounce_Add (method) - Out of Bounds Exception\n");
        // Empty parts leave their separators standing: the space after the time and the one before
        // the hyphen meet, which gives two in a row.
        QTest::newRow("empty location and message") << at(2026, 1, 2, 0, 0, 0) << "" << ""
                                                    << "2026-01-02.log" << QByteArray("2026-01-02 00:00:00  - \n");
        QTest::newRow("UTF-8") << at(2026, 6, 1, 12, 0, 0) << "[Main] UnhandledException (event)" << "Error #0 - caf\u00e9"
                               << "2026-06-01.log" << QByteArray("2026-06-01 12:00:00 [Main] UnhandledException (event) - Error #0 - caf\xc3\xa9\n");
    }

    void lines()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, location);
        QFETCH(QString, message);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, line);
        Clock::setFixed(moment);
        ErrorLog::write(m_folder, location, message);
        LogWriter::waitWritten();
        // The whole folder is compared, so a stray second file fails the row as well.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{fileName});
        QCOMPARE(readFile(QDir(m_folder).filePath(fileName)), line);
        // The system log copy carries a prefix in place of the time, and no newline.
        QCOMPARE(g_systemLog, QStringList{QStringLiteral("*** EXCEPTION - ") + location + QStringLiteral(" - ") + message});
    }

    void appendsAndStartsANewDay()
    {
        const QString day1 = QDir(m_folder).filePath(QStringLiteral("2026-12-14.log"));
        QFile existing(day1);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier run\n");
        existing.close();

        Clock::setFixed(at(2026, 12, 14, 10, 0, 0));
        ErrorLog::write(m_folder, QStringLiteral("A"), QStringLiteral("first"));
        Clock::setFixed(at(2026, 12, 14, 10, 0, 1));
        ErrorLog::write(m_folder, QStringLiteral("B"), QStringLiteral("second"));
        Clock::setFixed(at(2026, 12, 15, 0, 0, 0));
        ErrorLog::write(m_folder, QStringLiteral("C"), QStringLiteral("next day"));
        // One wait after all three calls: each line must keep the time of its own call, although
        // the clock has moved to the next day by now.
        LogWriter::waitWritten();

        QCOMPARE(readFile(day1), QByteArray("earlier run\n2026-12-14 10:00:00 A - first\n2026-12-14 10:00:01 B - second\n"));
        QCOMPARE(readFile(QDir(m_folder).filePath(QStringLiteral("2026-12-15.log"))),
                 QByteArray("2026-12-15 00:00:00 C - next day\n"));
        QCOMPARE(g_systemLog.size(), 3);
    }

    void unwritableFileGoesToSystemLog()
    {
        Clock::setFixed(at(2026, 12, 14, 10, 0, 0));
        // This folder is never made, so the log file in it can't be opened; the write must not
        // create it either.
        const QString missing = QDir(m_folder).filePath(QStringLiteral("gone"));
        ErrorLog::write(missing, QStringLiteral("[Main] Prefs_Save (method)"), QStringLiteral("Nil Object Exception"));
        LogWriter::waitWritten();
        QVERIFY(!QFileInfo::exists(missing));
        // The entry is written at once, the line the file did not take by the writer of the logs: in
        // either order.
        QCOMPARE(g_systemLog.size(), 2);
        QVERIFY(g_systemLog.contains(QStringLiteral("*** EXCEPTION - [Main] Prefs_Save (method) - Nil Object Exception")));
        // Matched only up to the parenthesis, as the reason that follows depends on the system.
        QCOMPARE(g_systemLog.filter(QStringLiteral("2026-12-14 10:00:00 [Main] Prefs_Save (method) - Nil Object Exception (error log not writable: ")).size(), 1);
    }

    void handlerThatLogsAgainDoesNotLoop()
    {
        // The handler logs again; that inner call writes the line itself instead of coming back.
        Clock::setFixed(at(2026, 12, 14, 11, 0, 0));
        ErrorLog::setHandler(&handlerThatLogsAgain);
        ErrorLog::log(QStringLiteral("L"), QStringLiteral("M"));
        // Taken out before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the handler set.
        ErrorLog::setHandler(nullptr);
        LogWriter::waitWritten();
        QCOMPARE(g_handled, 1);
        // Only the inner entry arrives: with a handler set, the outer call hands "L" over and
        // writes nothing itself.
        QCOMPARE(g_systemLog, QStringList{QStringLiteral("*** EXCEPTION - L again - M")});
    }
};

QTEST_APPLESS_MAIN(TstErrorLog)
#include "tst_errorlog.moc"
