#include "base/AppFolders.h"
#include "base/Clock.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "support/FifoInTheWay.h"
#include "support/TestFiles.h"

class TstDailyBounceLog : public QObject {
    Q_OBJECT

    static QByteArray read(const QDate &day)
    {
        QFile f(DailyBounceLog::filePath(day));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QDir(AppFolders::bounceLists()).removeRecursively();
        QVERIFY(AppFolders::ensure());
    }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void journalBytesAcrossMidnight()
    {
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(23, 59, 0)));
        BounceListModel m;
        const QDateTime threeDaysBack(day.addDays(-3), QTime(8, 0));
        m.Bounce_AddToList(QStringLiteral("ann@example.com"), QStringLiteral("Hard\tBad address"), threeDaysBack, -1, false);
        m.Bounce_AddToList(QStringLiteral("bob@example.com"), QStringLiteral("Soft\tMailbox is full"), threeDaysBack, -1, false);
        m.Bounce_AddToList(QStringLiteral("ann@example.com"), QStringLiteral("hard\tBad address"), threeDaysBack, -1, false);
        QCOMPARE(read(day), QByteArray("1\tann@example.com\tBad address\t2026-05-28\t1\r\n"
                                       "0\tbob@example.com\tMailbox is full\t2026-05-28\t1\r\n"
                                       "1\tann@example.com\tBad address\t2026-05-28\t2\r\n"));
        Clock::setFixed(QDateTime(day.addDays(1), QTime(0, 0, 1)));
        m.Bounce_AddToList(QStringLiteral("bob@example.com"), QStringLiteral("Soft\tMailbox is full"), Clock::now(), -1, false);
        QCOMPARE(read(day.addDays(1)), QByteArray("0\tbob@example.com\tMailbox is full\t2026-06-01\t2\r\n"));
        QCOMPARE(read(day).count('\n'), 3);
    }

    void skippedListingWritesNothing()
    {
        Clock::setFixed(QDateTime(QDate(2026, 5, 31), QTime(10, 0)));
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), Clock::now(), 3, false,
                           BounceListModel::DailyLog::Skip);
        QVERIFY(!QFile::exists(DailyBounceLog::filePath(Clock::now().date())));
        QCOMPARE(m.rowCount(), 1);
    }

    void missingFolderCostsTheLineOnly()
    {
        Clock::setFixed(QDateTime(QDate(2026, 5, 31), QTime(10, 0)));
        QVERIFY(QDir(AppFolders::bounceLists()).removeRecursively());
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        QCOMPARE(m.row(0).count, 2);
        QCOMPARE(m.hardBounceCount(), 2);
        QFile err(QDir(AppFolders::errorLogs()).filePath(QStringLiteral("2026-05-31.log")));
        QVERIFY(err.open(QIODevice::ReadOnly));
        QVERIFY(err.readAll().contains("[Dlg_Main] Bounce_Log (method) - Daily bounce log not written"));
    }

    // A FIFO where the day's list belongs, read or not: each bounce is listed at once, none waits for a
    // reader or goes into the FIFO, and the loss is said once, until a line is written again.
    void fifoInTheDaysPlaceCostsTheLinesOnly_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("nothing reads it") << false;
        QTest::newRow("a collector reads it") << true;
    }

    void fifoInTheDaysPlaceCostsTheLinesOnly()
    {
        QFETCH(bool, reader);
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        const QString errors = QDir(AppFolders::errorLogs()).filePath(QStringLiteral("2026-05-31.log"));
        QFile::remove(errors);
        BounceListModel m;
        // Written until a FIFO takes the file's place.
        m.Bounce_AddToList(QStringLiteral("z@y.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        QVERIFY(QFile::remove(DailyBounceLog::filePath(day)));
        {
            FifoInTheWay fifo(DailyBounceLog::filePath(day));
            if (reader)
                fifo.keepReadEnd();
            for (const char *address : {"a@b.org", "c@d.org", "a@b.org"})
                m.Bounce_AddToList(QString::fromLatin1(address), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
            QVERIFY(!fifo.blocked());
            QVERIFY(fifo.inPlace());
        }
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.row(1).count, 2);
        const auto said = [&] {
            return TestFiles::read(errors).count("Daily bounce log not written: not a regular file");
        };
        QCOMPARE(said(), 1);
        // Written again once the FIFO is gone; a later loss is said anew.
        QVERIFY(QFile::remove(DailyBounceLog::filePath(day)));
        m.Bounce_AddToList(QStringLiteral("e@f.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        QCOMPARE(read(day), QByteArray("1\te@f.org\tx\t2026-05-31\t1\r\n"));
        QVERIFY(QFile::remove(DailyBounceLog::filePath(day)));
        QVERIFY(QDir().mkdir(DailyBounceLog::filePath(day)));
        m.Bounce_AddToList(QStringLiteral("g@h.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        QCOMPARE(TestFiles::read(errors).count("Daily bounce log not written"), 2);
    }
};

QTEST_GUILESS_MAIN(TstDailyBounceLog)
#include "tst_dailybouncelog.moc"
