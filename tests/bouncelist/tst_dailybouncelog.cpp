#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/ErrorLog.h"
#include "base/FileLook.h"
#include "base/KeptLogLines.h"
#include "base/LogWriter.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/DailyBounceLog.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <sys/wait.h>
#include <unistd.h>

#include "support/FifoInTheWay.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"

namespace {

QStringList g_systemLog;

// Stands in for a day's list on a share whose server stopped: its appends wait until released, or
// until a bound far above any slow machine passes. Shared with the writer, which may outlive the test.
struct HeldFile {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> held{0};
    void release()
    {
        {
            const std::lock_guard<std::mutex> locked(lock);
            open = true;
        }
        opened.notify_all();
    }
    // Holds every read of the file at path, as its file system would, until released.
    static std::shared_ptr<HeldFile> holdReadsOf(const QString &path)
    {
        auto file = std::make_shared<HeldFile>();
        FileLook::setReadStandIn([file, path](const QString &looked) {
            if (looked != path)
                return;
            ++file->held;
            std::unique_lock<std::mutex> locked(file->lock);
            file->opened.wait_for(locked, std::chrono::milliseconds(TimeBound::ms(60000)), [&] { return file->open; });
        });
        return file;
    }
};

} // namespace

class TstDailyBounceLog : public QObject {
    Q_OBJECT

    static QByteArray read(const QDate &day)
    {
        LogWriter::waitWritten();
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

    // Bounces listed while the day's list does not answer are listed at once and the window's event
    // loop goes on; the lines wait for the writer and land in order once the file answers. The end of
    // the program waits for them a while only, keeps those left in the program's own folder, and the
    // next start appends them: each line once, the one the file system held included.
    void aListThatDoesNotAnswerHoldsNotTheWindow()
    {
        QTemporaryDir state;
        LogWriter::keepIn(state.path(), AppFolders::data());
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        const QString list = DailyBounceLog::filePath(day);
        const auto file = HeldFile::holdReadsOf(list);
        g_systemLog.clear();
        ErrorLog::setSystemLogSink([](const QString &entry) { g_systemLog << entry; });
        const auto released = qScopeGuard([file] {
            file->release();
            FileLook::setReadStandIn({});
            LogWriter::waitWritten();
            ErrorLog::setSystemLogSink(nullptr);
        });
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();

        BounceListModel m;
        QByteArray expected;
        for (int i = 0; i < 6; ++i) {
            const QString address = QStringLiteral("a%1@b.org").arg(i % 4);
            m.Bounce_AddToList(address, QStringLiteral("Hard\tx"), Clock::now(), -1, false);
            expected += "1\t" + address.toUtf8() + "\tx\t2026-05-31\t" + QByteArray::number(i / 4 + 1) + "\r\n";
        }
        const QList<BounceListModel::Listing> some{{QStringLiteral("c@d.org"), QStringLiteral("Soft\ty"), Clock::now(), -1, false},
                                                   {QStringLiteral("a0@b.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false}};
        m.Bounce_AddToList(some, BounceListModel::DailyLog::Write);
        expected += "0\tc@d.org\ty\t2026-05-31\t1\r\n1\ta0@b.org\tx\t2026-05-31\t3\r\n";
        QCOMPARE(m.rowCount(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(file->held.load(), 1, TimeBound::ms(20000));
        const int before = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= before + 5, TimeBound::ms(20000));
        QVERIFY(!QFile::exists(list));

        // The end of the program waits its bound, then keeps what was left and says so.
        QVERIFY(!LogWriter::finish(std::chrono::milliseconds(50)));
        QCOMPARE(g_systemLog.size(), 1);
        QVERIFY2(g_systemLog.first().startsWith(QStringLiteral("7 appends to the logs not written")),
                 qPrintable(g_systemLog.first()));
        const QString kept = QDir(state.path()).filePath(KeptLogLines::fileName());
        QVERIFY2(g_systemLog.first().contains(kept), qPrintable(g_systemLog.first()));

        // The held line lands when the file answers; the others were taken for the next start.
        file->release();
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(20000))));
        QCOMPARE(read(day), expected.left(expected.indexOf('\n') + 1));
        QCOMPARE(file->held.load(), 1);
        LogWriter::keepIn(state.path(), AppFolders::data());
        QCOMPARE(read(day), expected);
        QVERIFY(!QFile::exists(kept));
    }

    // One append past the most a record of the kept file holds, held by its file system at the end:
    // the end keeps it as records of at most that size, and once it lands after all the next start
    // looks at it whole and appends none of it again.
    void aHeldAppendPastTheRecordCapLandsOnce()
    {
        QTemporaryDir state;
        LogWriter::keepIn(state.path(), AppFolders::data());
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        const QString list = DailyBounceLog::filePath(day);
        const auto file = HeldFile::holdReadsOf(list);
        ErrorLog::setSystemLogSink([](const QString &) {});
        const auto released = qScopeGuard([file] {
            file->release();
            FileLook::setReadStandIn({});
            LogWriter::waitWritten();
            ErrorLog::setSystemLogSink(nullptr);
        });
        const QByteArray line = "1\ta@b.org\tx\t2026-05-31\t1\r\n";
        QByteArray lines = line.repeated(int((KeptLogLines::kRecordCap + 1024 * 1024) / line.size()));
        const qint64 size = lines.size();
        LogWriter::appendLines(list, lines, [](bool, const QString &) {});
        lines.clear();
        QTRY_COMPARE_WITH_TIMEOUT(file->held.load(), 1, TimeBound::ms(20000));
        QVERIFY(!LogWriter::finish(std::chrono::milliseconds(50)));
        const QString kept = QDir(state.path()).filePath(KeptLogLines::fileName());
        // Kept on a thread of its own, which the end waits for a while only.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(kept).size() > size, TimeBound::ms(20000));

        file->release();
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(20000))));
        QCOMPARE(QFileInfo(list).size(), size);
        LogWriter::keepIn(state.path(), AppFolders::data());
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(60000))));
        QCOMPARE(QFileInfo(list).size(), size);
        QVERIFY(!QFile::exists(kept));
        QVERIFY(!QFile::exists(QDir(state.path()).filePath(KeptLogLines::asideFileName())));
    }

    // The program ends while the writer is held (here it never runs: a copy of the test without the
    // writer's thread stands for a program whose log file system stopped): its lines are kept, and
    // the next start appends them in order, the folder removed meanwhile made again.
    void linesLeftAtTheEndLandAtTheNextStart()
    {
        QTemporaryDir state;
        LogWriter::keepIn(state.path(), AppFolders::data());
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        QVERIFY(LogWriter::waitWritten(std::chrono::milliseconds(TimeBound::ms(20000))));
        const pid_t child = ::fork();
        if (child == 0) {
            ErrorLog::setSystemLogSink([](const QString &) {});
            BounceListModel m;
            for (const char *address : {"a@b.org", "c@d.org", "a@b.org"})
                m.Bounce_AddToList(QString::fromLatin1(address), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
            ::_exit(LogWriter::finish(std::chrono::milliseconds(50)) ? 1 : 0);
        }
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(!QFile::exists(DailyBounceLog::filePath(day)));
        QVERIFY(QDir(AppFolders::data()).removeRecursively());

        LogWriter::keepIn(state.path(), AppFolders::data());
        QCOMPARE(read(day), QByteArray("1\ta@b.org\tx\t2026-05-31\t1\r\n1\tc@d.org\tx\t2026-05-31\t1\r\n"
                                       "1\ta@b.org\tx\t2026-05-31\t2\r\n"));
        QVERIFY(!QFile::exists(QDir(state.path()).filePath(KeptLogLines::fileName())));
        QVERIFY(AppFolders::ensure());
    }

    void skippedListingWritesNothing()
    {
        Clock::setFixed(QDateTime(QDate(2026, 5, 31), QTime(10, 0)));
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), Clock::now(), 3, false,
                           BounceListModel::DailyLog::Skip);
        LogWriter::waitWritten();
        QVERIFY(!QFile::exists(DailyBounceLog::filePath(Clock::now().date())));
        QCOMPARE(m.rowCount(), 1);
    }

    // The user tidies the program's folder away between two bounces: it is made again, and the
    // second line lands as the first did; nothing is said lost.
    void removedFolderIsMadeAgain_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("the day's folder") << AppFolders::bounceLists();
        QTest::newRow("the program's folder under Documents") << AppFolders::data();
    }

    void removedFolderIsMadeAgain()
    {
        QFETCH(QString, removed);
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        QCOMPARE(read(day), QByteArray("1\ta@b.org\tx\t2026-05-31\t1\r\n"));
        QVERIFY(QDir(removed).removeRecursively());
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        QCOMPARE(m.row(0).count, 2);
        QCOMPARE(read(day), QByteArray("1\ta@b.org\tx\t2026-05-31\t2\r\n"));
        QVERIFY(!QFile::exists(QDir(AppFolders::errorLogs()).filePath(QStringLiteral("2026-05-31.log"))));
    }

    // The disk fills up while bounces are listed one after another: the lines it takes land whole, the
    // ones it cannot take cost themselves only, the loss is said once, and once there is room again the
    // next line lands.
    void aFullDiskCostsOnlyTheLinesItCannotTake()
    {
        const QDate day(2026, 5, 31);
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        QFile::remove(QDir(AppFolders::errorLogs()).filePath(QStringLiteral("2026-05-31.log")));
        const auto lineOf = [](int i) { return "1\ta" + QByteArray::number(i) + "@b.org\tx\t2026-05-31\t1\r\n"; };
        const auto list = [](BounceListModel &m, int i) {
            m.Bounce_AddToList(QStringLiteral("a%1@b.org").arg(i), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
        };
        BounceListModel m;
        list(m, 0);
        QCOMPARE(read(day), lineOf(0));
        g_systemLog.clear();
        ErrorLog::setSystemLogSink([](const QString &entry) { g_systemLog << entry; });
        const auto restore = qScopeGuard([] { ErrorLog::setSystemLogSink(nullptr); });
        {
            const FileSizeLimit full(rlim_t(3 * lineOf(0).size()));
            for (int i = 1; i <= 6; ++i)
                list(m, i);
            LogWriter::waitWritten();
        }
        QCOMPARE(m.rowCount(), 7);
        QCOMPARE(read(day), lineOf(0) + lineOf(1) + lineOf(2));
        const auto lost = [] {
            return std::count_if(g_systemLog.cbegin(), g_systemLog.cend(), [](const QString &entry) {
                return entry.startsWith(QStringLiteral("*** EXCEPTION")) && entry.contains(QStringLiteral("Daily bounce log not written"));
            });
        };
        QCOMPARE(lost(), 1);
        list(m, 7);
        QCOMPARE(read(day), lineOf(0) + lineOf(1) + lineOf(2) + lineOf(7));
        QCOMPARE(lost(), 1);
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
        LogWriter::waitWritten();
        QVERIFY(QFile::remove(DailyBounceLog::filePath(day)));
        {
            FifoInTheWay fifo(DailyBounceLog::filePath(day));
            if (reader)
                fifo.keepReadEnd();
            for (const char *address : {"a@b.org", "c@d.org", "a@b.org"})
                m.Bounce_AddToList(QString::fromLatin1(address), QStringLiteral("Hard\tx"), Clock::now(), -1, false);
            LogWriter::waitWritten();
            QVERIFY(!fifo.blocked());
            QVERIFY(fifo.inPlace());
        }
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.row(1).count, 2);
        const auto said = [&] {
            LogWriter::waitWritten();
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
        LogWriter::waitWritten();
        QCOMPARE(TestFiles::read(errors).count("Daily bounce log not written"), 2);
    }
};

QTEST_GUILESS_MAIN(TstDailyBounceLog)
#include "tst_dailybouncelog.moc"
