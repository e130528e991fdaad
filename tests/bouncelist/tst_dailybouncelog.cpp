#include "base/AppFolders.h"
#include "base/Clock.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"

#include <QDir>
#include <QFile>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TstDailyBounceLog)
#include "tst_dailybouncelog.moc"
