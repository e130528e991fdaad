// Connection-log lines and the day's file: the timestamp form, line ends, the day of the file, a
// read-only file, batches of lines, a failed write that costs its lines only, also while the file is
// held, a full disk said once, and a FIFO in the file's place refused without waiting.
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "base/ErrorLog.h"
#include "base/LogWriter.h"
#include "session/ConnectionLog.h"
#include "session/ConnectionLogFile.h"

#include <memory>

#include "support/FifoInTheWay.h"
#include "support/FileSizeLimit.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestConnectionLog : public QObject {
    Q_OBJECT

private slots:
    void line_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("July morning") << QDateTime(QDate(2026, 7, 3), QTime(9, 5, 7)) << "> STAT\n" << "7/3 09:05:07 > STAT\r\n";
        QTest::newRow("Christmas night") << QDateTime(QDate(2026, 12, 25), QTime(23, 59, 59)) << "x\r\n" << "12/25 23:59:59 x\r\n";
        QTest::newRow("midnight keeps two digits") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)) << "x" << "1/1 00:00:00 x";
        QTest::newRow("every line end becomes CR LF") << QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3)) << "a\rb\nc\r\n"
                                                      << "1/1 01:02:03 a\r\nb\r\nc\r\n";
    }

    void line()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(ConnectionLog::line(when, text), line);
    }

    void linesGoToTheFileOfTheirDay()
    {
        QTemporaryDir dir;
        const QDateTime late(QDate(2026, 3, 1), QTime(23, 59, 59));
        const QDateTime early(QDate(2026, 3, 2), QTime(0, 0, 0));
        QVERIFY(ConnectionLog::append(dir.path(), late, ConnectionLog::line(late, "one\r\n")));
        QVERIFY(ConnectionLog::append(dir.path(), early, ConnectionLog::line(early, "two\r\n")));
        QVERIFY(ConnectionLog::append(dir.path(), early, ConnectionLog::line(early, QString::fromUtf8("drei \u00e4\r\n"))));
        QCOMPARE(readAll(dir.filePath("Connection Log 2026-03-01.log")), QByteArray("3/1 23:59:59 one\r\n"));
        QCOMPARE(readAll(dir.filePath("Connection Log 2026-03-02.log")),
                 QByteArray("3/2 00:00:00 two\r\n3/2 00:00:00 drei \xc3\xa4\r\n"));
    }

    void readOnlyFileIsMadeWritable()
    {
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 0));
        const QString path = dir.filePath(ConnectionLog::fileName(when.date()));
        QVERIFY(ConnectionLog::append(dir.path(), when, "a\r\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
        QVERIFY(ConnectionLog::append(dir.path(), when, "b\r\n"));
        QCOMPARE(readAll(path), QByteArray("a\r\nb\r\n"));
        // Root writes to a read-only file anyway: only the bits show the file was made writable.
        QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
    }

    void failedWriteCostsItsLineAndIsLogged()
    {
        static QStringList logged;
        ErrorLog::setHandler([](const QString &location, const QString &message) { logged << location + " " + message; });
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 0));
        // A folder where the file should be: the append cannot succeed.
        QVERIFY(QDir(dir.path()).mkdir(ConnectionLog::fileName(when.date())));
        QVERIFY(!ConnectionLog::append(dir.path(), when, "lost\r\n"));
        ErrorLog::setHandler(nullptr);
        QVERIFY(!logged.isEmpty());
        QVERIFY(logged.first().startsWith("[Dlg_Main] POP3_Log (method) Connection log not written"));
    }

    // A held file follows the day, and lines that another window appends meanwhile stay in order.
    void heldFileFollowsTheDay()
    {
        QTemporaryDir dir;
        const QDateTime late(QDate(2026, 3, 1), QTime(23, 59, 59));
        const QDateTime early(QDate(2026, 3, 2), QTime(0, 0, 0));
        ConnectionLogFile held;
        QVERIFY(held.append(dir.path(), late, "one\r\n"));
        QVERIFY(ConnectionLog::append(dir.path(), late, "other window\r\n"));
        QVERIFY(held.append(dir.path(), late, "two\r\n"));
        QVERIFY(held.append(dir.path(), early, "three\r\n"));
        QVERIFY(held.isOpen());
        held.close();
        LogWriter::waitWritten();
        QCOMPARE(readAll(dir.filePath("Connection Log 2026-03-01.log")), QByteArray("one\r\nother window\r\ntwo\r\n"));
        QCOMPARE(readAll(dir.filePath("Connection Log 2026-03-02.log")), QByteArray("three\r\n"));
    }

    // Lines wait for write() and then go, in order, to the files of their days; a held file that the
    // user renamed or removed between two batches is made again by its name.
    void batchesFollowTheDayAndTheName()
    {
        QTemporaryDir dir;
        const QDateTime late(QDate(2026, 3, 1), QTime(23, 59, 59));
        const QDateTime early(QDate(2026, 3, 2), QTime(0, 0, 0));
        const QString lateFile = dir.filePath("Connection Log 2026-03-01.log");
        const QString earlyFile = dir.filePath("Connection Log 2026-03-02.log");
        ConnectionLogFile held;
        held.add(dir.path(), late, "one\r\n");
        held.add(dir.path(), late, "two\r\n");
        held.add(dir.path(), early, "three\r\n");
        QVERIFY(!QFile::exists(lateFile));
        QVERIFY(held.flush());
        QVERIFY(held.isOpen());
        QCOMPARE(readAll(lateFile), QByteArray("one\r\ntwo\r\n"));
        QCOMPARE(readAll(earlyFile), QByteArray("three\r\n"));

        QVERIFY(QFile::rename(earlyFile, dir.filePath("kept.log")));
        QVERIFY(held.append(dir.path(), early, "four\r\n"));
        QCOMPARE(readAll(earlyFile), QByteArray("four\r\n"));
        QVERIFY(QFile::remove(earlyFile));
        held.add(dir.path(), early, "five\r\n");
        held.close(); // writes what waits
        LogWriter::waitWritten();
        QVERIFY(!held.isOpen());
        QCOMPARE(readAll(dir.filePath("kept.log")), QByteArray("three\r\n"));
        QCOMPARE(readAll(earlyFile), QByteArray("five\r\n"));
    }

    // A batch that the system refuses halfway (the file-size limit here) leaves nothing of itself; the
    // batch after it is written.
    void failedWriteWhileHeldCostsItsLineOnly()
    {
        static QStringList logged;
        logged.clear();
        ErrorLog::setHandler([](const QString &location, const QString &message) { logged << location + " " + message; });
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 0));
        const QByteArray first(100, 'a');
        ConnectionLogFile held;
        QVERIFY(held.append(dir.path(), when, QString::fromLatin1(first)));

        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 150;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        held.add(dir.path(), when, QString(30, QLatin1Char('b')) + "\r\n");
        held.add(dir.path(), when, QString(30, QLatin1Char('b')) + "\r\n");
        const bool longLine = held.flush();
        const bool shortLine = held.append(dir.path(), when, QStringLiteral("c\r\n"));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        held.close();
        LogWriter::waitWritten();
        ErrorLog::setHandler(nullptr);

        QVERIFY(!longLine);
        QVERIFY(shortLine);
        QCOMPARE(readAll(dir.filePath(ConnectionLog::fileName(when.date()))), first + "c\r\n");
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().startsWith("[Dlg_Main] POP3_Log (method) Connection log not written"));
        QVERIFY(logged.first().contains("(2 lines lost;"));
    }

    // A full disk refuses every batch: the first loss is said in the error log, the rest are not until
    // a batch is written again; a loss after that is said again.
    void fullDiskIsLoggedOnceUntilAWriteSucceeds()
    {
        static QStringList logged;
        logged.clear();
        ErrorLog::setHandler([](const QString &location, const QString &message) { logged << location + " " + message; });
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 0));
        ConnectionLogFile held;
        QVERIFY(held.append(dir.path(), when, QStringLiteral("a\r\n")));
        const auto full = [&] { return std::make_unique<FileSizeLimit>(3); };
        {
            const auto limit = full();
            for (int batch = 0; batch < 5; ++batch)
                QVERIFY(!held.append(dir.path(), when, QStringLiteral("lost\r\n")));
        }
        QVERIFY(held.failing());
        QVERIFY(!held.failure().isEmpty());
        QCOMPARE(logged.size(), 1);
        QVERIFY(held.append(dir.path(), when, QStringLiteral("b\r\n")));
        QVERIFY(!held.failing());
        {
            const auto limit = full();
            QVERIFY(!held.append(dir.path(), when, QStringLiteral("lost\r\n")));
        }
        held.close();
        LogWriter::waitWritten();
        ErrorLog::setHandler(nullptr);
        QCOMPARE(logged.size(), 2);
        QCOMPARE(readAll(dir.filePath(ConnectionLog::fileName(when.date()))), QByteArray("a\r\nb\r\n"));
    }

    // A FIFO where the day's file belongs (a log collector's pipe, read or not): a batch is refused at
    // once, never written into it nor waiting for a reader; the loss is said once, and the FIFO stays.
    void fifoInTheFilesPlaceIsRefused_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("nothing reads it") << false;
        QTest::newRow("a collector reads it") << true;
    }

    void fifoInTheFilesPlaceIsRefused()
    {
        QFETCH(bool, reader);
        static QStringList logged;
        logged.clear();
        ErrorLog::setHandler([](const QString &location, const QString &message) { logged << location + " " + message; });
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 0));
        FifoInTheWay fifo(dir.filePath(ConnectionLog::fileName(when.date())));
        if (reader)
            fifo.keepReadEnd();
        ConnectionLogFile held;
        QList<bool> written;
        for (int batch = 0; batch < 3; ++batch)
            written << held.append(dir.path(), when, QStringLiteral("lost\r\n"));
        written << ConnectionLog::append(dir.path(), when, QStringLiteral("lost\r\n"));
        ErrorLog::setHandler(nullptr);
        QVERIFY(!fifo.blocked());
        QCOMPARE(written, QList<bool>(4, false));
        QVERIFY(held.failing());
        QCOMPARE(held.failure(), QStringLiteral("not a regular file"));
        // Once for the held file, once for the one-off append.
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.first().startsWith("[Dlg_Main] POP3_Log (method) Connection log not written: not a regular file"),
                 qPrintable(logged.first()));
        QVERIFY(fifo.inPlace());
    }
};

QTEST_GUILESS_MAIN(TestConnectionLog)
#include "tst_connectionlog.moc"
