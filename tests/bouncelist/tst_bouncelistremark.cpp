/*
 * Checks the job that marks each row whose count reaches a limit and unmarks the others. A list
 * longer than one slice is finished only by the event loop, so a test can sort, remove, restart or
 * cancel between start() and the wait that lets the loop run. The right marks are worked out from
 * the rows themselves, whatever their order.
 */
#include "base/AppFolders.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListRemark.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QDateTime kWhen(QDate(2026, 3, 14), QTime(9, 0));

// Rows u0..u(n-1), Soft, with counts 1..n, none marked.
void fill(BounceListModel &m, int n)
{
    // Different addresses keep each call a row of its own. With 40 rows and a limit of 25, u24 to
    // u39 must end marked.
    for (int i = 0; i < n; ++i)
        m.Bounce_AddToList(QStringLiteral("u%1@x.org").arg(i), QStringLiteral("Soft\tFull"), kWhen, i + 1, false,
                           BounceListModel::DailyLog::Skip);
}

// Checks both ways, so a stale mark below the limit fails as a missing one does; an empty list
// passes.
bool marksFollow(const BounceListModel &m, qint64 limit)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.row(r).marked != (m.row(r).count >= limit))
            return false;
    return true;
}
} // namespace

class TstBounceListRemark : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(AppFolders::ensure()); }

    // A list one slice covers is marked before start() returns; a longer one slice by slice on the event
    // loop, with its progress, to the end.
    void slices_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<int>("reports");
        QTest::newRow("one slice") << 10 << true << 1;
        QTest::newRow("four slices") << 40 << false << 4;
        // Even with no rows there is one report, of 0, and the job finishes.
        QTest::newRow("empty list") << 0 << true << 1;
    }
    void slices()
    {
        QFETCH(int, rows);
        QFETCH(bool, atOnce);
        QFETCH(int, reports);
        BounceListModel m;
        fill(m, rows);
        BounceListRemark job(m);
        job.setSliceRows(10);
        QSignalSpy progress(&job, &BounceListRemark::progressChanged);
        QSignalSpy finished(&job, &BounceListRemark::finished);
        job.start(25);
        QCOMPARE(finished.size(), atOnce ? 1 : 0);
        QCOMPARE(job.isRunning(), !atOnce);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        // The signal's argument tells whether the job was cancelled.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(progress.size(), reports);
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(rows));
        QVERIFY(marksFollow(m, 25));
    }

    // Rows that move while the job runs are walked again, so none is left with its old mark.
    void rowsMovedMeanwhile_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("sorted") << 0;
        QTest::newRow("rows removed") << 1;
        QTest::newRow("new limit") << 2;
    }
    void rowsMovedMeanwhile()
    {
        QFETCH(int, change);
        BounceListModel m;
        fill(m, 40);
        BounceListRemark job(m);
        job.setSliceRows(10);
        QSignalSpy finished(&job, &BounceListRemark::finished);
        // Marks set for the limit 5 on counts 5 to 24 are wrong for 25, so the restart has to
        // clear them.
        job.start(change == 2 ? 5 : 25);
        QVERIFY(job.isRunning());
        if (change == 0)
            m.sortRows(BounceListModel::CountColumn, Qt::DescendingOrder, false);
        else if (change == 1)
            m.removeRows(0, 5);
        else
            job.start(25);
        // One signal in all, the restarted run included.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(marksFollow(m, 25));
    }

    void cancel()
    {
        BounceListModel m;
        fill(m, 40);
        BounceListRemark job(m);
        job.setSliceRows(10);
        QSignalSpy finished(&job, &BounceListRemark::finished);
        job.start(25);
        job.cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!job.isRunning());
        // Runs the event loop, so a slice still queued would show itself by a second signal.
        QTest::qWait(20);
        QCOMPARE(finished.size(), 1);
        // The last row's count is 40, so a walk that had reached it would have marked it.
        QVERIFY(!m.row(39).marked);
    }
};

QTEST_GUILESS_MAIN(TstBounceListRemark)
#include "tst_bouncelistremark.moc"
