/*
 * Exercises a Qt list model of bounced mail addresses through its public calls: listing, marking,
 * limits, sorting and removal. A test lists bounces, then checks the rows, the address lookup, the
 * hard, soft and repeating totals, and the signals sent. For the larger sorts and removals, random
 * rows are drawn from a seed and the model is held against a plain sort or filter done here. Work
 * done aside finishes through the event loop, so changes can be made while it is pending, and the
 * tests then wait for it. The daily log on disk and the fixed clock are shared between tests.
 */
#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/LogWriter.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListOrder.h"
#include "bouncelist/DailyBounceLog.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {
// Whole seconds on purpose: the sort key and the date tag write dates as text without
// milliseconds, so nothing is lost when the two forms are compared.
const QDateTime kWhen(QDate(2026, 3, 14), QTime(9, 26, 53));
// A status is the kind, a tab and the reason. Text without a tab is taken as a reason with an
// empty kind, as storedRowsAndBareStatus shows.
QString hard(const char *reason) { return QStringLiteral("Hard\t") + QString::fromLatin1(reason); }
QString soft(const char *reason) { return QStringLiteral("Soft\t") + QString::fromLatin1(reason); }
using Picture = BounceListModel::Picture;
using Spans = QList<QPair<int, int>>; // first and last rows
using Row = BounceListModel::Row;

// Lists n rows drawn from seed as a mailbox gives them: kinds and reasons of a few texts in any case,
// addresses with one "@", none or two, a few domains, dates shared by many rows or none, counts from 0.
QList<Row> listDrawn(BounceListModel &m, int n, quint32 seed)
{
    // The generator depends on the seed alone, so a failing test draws the same rows on the next
    // run.
    QRandomGenerator random(seed);
    const QStringList kinds{"Hard", "Soft", "hard", "SOFT"};
    const QStringList reasons{"Mailbox full", "mailbox FULL", "Gone", "gone away", "Zebra", "a", ""};
    const QStringList domains{"@Alpha.org", "@beta.NET", "@alpha.org", "@Gamma.com", "", "@x@y.org"};
    // The first entry is an invalid date, standing for rows without one. With 41 dates for
    // thousands of rows many rows tie, which makes a sort that is not stable show up.
    QList<QDateTime> dates{QDateTime()};
    for (int i = 0; i < 40; ++i)
        dates << kWhen.addSecs(qint64(random.bounded(90000)) - 45000);
    for (int i = 0; i < n; ++i) {
        QString local;
        // The upper bound is excluded, so a name gets one to three letters.
        for (int k = random.bounded(1, 4); k > 0; --k)
            local += QChar(random.bounded(2) ? 'a' + random.bounded(26) : 'A' + random.bounded(26));
        // The number follows letters and stands before "@" or the end, so no two rows share an
        // address even when case is ignored. Each call therefore adds a row instead of raising an
        // earlier one.
        const QString address = local + QString::number(i) + domains.at(random.bounded(domains.size()));
        const QString status = kinds.at(random.bounded(kinds.size())) + QLatin1Char('\t') + reasons.at(random.bounded(reasons.size()));
        // Counts from 0 to 20 are given outright and never -1, so they are stored as they stand.
        m.Bounce_AddToList(address, status, dates.at(random.bounded(dates.size())), random.bounded(21), random.bounded(2) == 1,
                           BounceListModel::DailyLog::Skip);
    }
    // The rows are read back from the model, not gathered from the arguments, so the expected
    // lists start from what the model holds after splitting the status. It is a copy and stays as
    // listed while the model changes.
    return {m.rows().begin(), m.rows().end()};
}

// The rows sorted as the list's header does, by the plain comparison of two rows at a time.
QList<Row> plainlySorted(QList<Row> rows, int column, Qt::SortOrder order, bool alternate)
{
    // Dates and counts enter the key as text. The date form has fixed width with the year first,
    // so its text order is the time order, and an invalid date gives an empty string.
    const auto key = [](const Row &r) {
        return BounceListOrder::SortKey{r.kind, r.marked, r.address, r.date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                        QString::number(r.count)};
    };
    // Used when compareRows gives no answer for a column. Any column other than kind and address
    // falls back to the reason here.
    const auto text = [column](const Row &r) {
        return column == BounceListModel::KindColumn ? r.kind : column == BounceListModel::AddressColumn ? r.address : r.reason;
    };
    // Stability matters because the model is expected to keep rows that compare equal in their
    // former order; an unstable sort would give a different but equally sorted list.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const int c = BounceListOrder::compareRows(key(a), key(b), column, alternate)
                          .value_or(QString::compare(text(a), text(b), Qt::CaseInsensitive));
        // Descending swaps the test instead of reversing the result. Reversing would also turn
        // round the equal rows, which must keep their order in both directions.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return rows;
}

// The list holds exactly these rows in this order, finds each by its address and counts their bounces.
void compareRows(const BounceListModel &m, const QList<Row> &expected)
{
    // The sizes are compared first so that the loop never asks for a row beyond the end. A failed
    // QCOMPARE returns from this helper only, so a caller that goes on to do more has to look at
    // QTest::currentTestFailed itself.
    QCOMPARE(m.rowCount(), expected.size());
    // The totals are added up afresh from the expected rows. A kind other than "soft", in any
    // case, goes to the hard side, an empty kind included.
    qint64 hardTotal = 0;
    qint64 softTotal = 0;
    for (int r = 0; r < expected.size(); ++r) {
        const Row &row = m.row(r);
        const Row &want = expected.at(r);
        QCOMPARE(row.address, want.address);
        QCOMPARE(row.kind, want.kind);
        QCOMPARE(row.reason, want.reason);
        QCOMPARE(row.date, want.date);
        QCOMPARE(row.count, want.count);
        QCOMPARE(row.marked, want.marked);
        // Holds only while the addresses in the list are unique, which listing guarantees by
        // raising the row of a known address.
        QCOMPARE(m.rowOf(want.address), r);
        (want.kind.compare(QLatin1String("soft"), Qt::CaseInsensitive) == 0 ? softTotal : hardTotal) += want.count;
    }
    QCOMPARE(m.hardBounceCount(), hardTotal);
    QCOMPARE(m.softBounceCount(), softTotal);
}
} // namespace

// Each test builds its own model, so the order of the tests does not matter to the rows. A slot
// ending in _data supplies the table for the slot of the same name, which Qt Test then runs once
// per table row.
class TstBounceListModel : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests; if the folders cannot be made, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(AppFolders::ensure());
        // The daily log is found by the clock's date, so a fixed clock keeps one file name even
        // when a run passes midnight. The day is one after kWhen, which tells the bounce's date
        // from today's.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0, 0)));
    }
    // Runs before every test and every table row, so each starts without a daily log.
    void init()
    {
        // Must come before the removal: a line of the previous test still on its way to disk could
        // otherwise bring the file back.
        LogWriter::waitWritten();
        QFile::remove(DailyBounceLog::filePath(Clock::now().date()));
    }

    // A count of -1 means one more bounce. Three listings of one address give a single row with
    // count 3, and 3 - 1 = 2 of them are repeats.
    void repeatsRaiseOneRow()
    {
        BounceListModel m;
        QSignalSpy totals(&m, &BounceListModel::totalsChanged);
        // The middle listing differs in case, so the test fails if the lookup minds the case of
        // addresses.
        for (int i = 0; i < 3; ++i)
            m.Bounce_AddToList(i == 1 ? QStringLiteral("Ann@Example.com") : QStringLiteral("ann@example.com"),
                               hard("Bad address"), kWhen, -1, false);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.data(m.index(0, 4)).toString(), QStringLiteral("3"));
        QCOMPARE(m.hardBounceCount(), 3);
        QCOMPARE(m.softBounceCount(), 0);
        QCOMPARE(m.repeatingCount(), 2);
        QVERIFY(!totals.isEmpty());
        QCOMPARE((QStringList{m.entriesLabel(), m.hardBadgeText(), m.softBadgeText(), m.repeatingBadgeText()}),
                 (QStringList{"1 entry", "3", "0", "2"}));
        QVERIFY(m.containsAddress(QStringLiteral("ANN@example.COM")));
        QCOMPARE(m.data(m.index(0, 3), BounceListModel::DateTagRole).toString(), QStringLiteral("2026-03-14 09:26:53"));
    }

    // A row has one kind, that of its latest bounce, and its whole count sits in that kind's
    // total. When the kind changes, the earlier bounces must move along with the new one.
    void kindChangeMovesCounts()
    {
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), soft("Mailbox is full"), kWhen, -1, false);
        m.Bounce_AddToList(QStringLiteral("a@b.org"), soft("Mailbox is full"), kWhen, -1, false);
        QCOMPARE(m.softBounceCount(), 2);
        QCOMPARE(m.row(0).picture, Picture::IconAlert);
        // A different date from the first two listings, so that the last check can tell whether
        // the row took over the latest one.
        const QDateTime later = kWhen.addDays(1);
        m.Bounce_AddToList(QStringLiteral("a@b.org"), hard("Bad address"), later, -1, false);
        QCOMPARE(m.softBounceCount(), 0);
        // The two soft bounces and the new hard one make 3 here; counting only the new bounce
        // would give 1 and leave 2 on the soft side.
        QCOMPARE(m.hardBounceCount(), 3);
        QCOMPARE(m.row(0).count, 3);
        QCOMPARE(m.row(0).picture, Picture::IconStop);
        QCOMPARE(m.row(0).reason, QStringLiteral("Bad address"));
        QCOMPARE(m.row(0).date, later);
    }

    // A count of 0 or more is a stored row's count and is kept as given, along with its mark,
    // while -1 starts a new row at 1.
    void storedRowsAndBareStatus()
    {
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("zero@b.org"), soft("x"), kWhen, 0, true, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("seven@b.org"), hard("x"), kWhen, 7, true, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("bare@b.org"), QStringLiteral("just a reason"), kWhen, -1, false);
        QCOMPARE(m.row(0).count, 0);
        QVERIFY(m.row(0).marked);
        QCOMPARE(m.row(1).count, 7);
        QCOMPARE(m.row(2).kind, QString());
        QCOMPARE(m.row(2).reason, QStringLiteral("just a reason"));
        QCOMPARE(m.row(2).picture, Picture::IconStop);
        // 7 from the stored hard row and 1 from the bare status, whose empty kind counts as hard.
        // The soft row adds 0.
        QCOMPARE(m.hardBounceCount(), 8);
        // Only the bare status was journalled, with flag 0.
        LogWriter::waitWritten();
        // The file may only be read after waitWritten, since the line need not be on disk when the
        // listing call returns.
        QFile f(DailyBounceLog::filePath(Clock::now().date()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The line carries the bounce's own day, the 14th, although the file is that of the
        // clock's day, the 15th. Fields are parted by tabs and the line ends in CR LF, so the file
        // is compared as raw bytes.
        QCOMPARE(f.readAll(), QByteArray("0\tbare@b.org\tjust a reason\t2026-03-14\t1\r\n"));
    }

    // A mark set through the check box lasts only until the address bounces again: the new listing
    // comes with marked false, and that replaces it.
    void repeatClearsHandMark()
    {
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), hard("x"), kWhen, -1, false);
        QVERIFY(m.setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(m.row(0).marked);
        m.Bounce_AddToList(QStringLiteral("a@b.org"), hard("x"), kWhen, -1, false);
        QVERIFY(!m.row(0).marked);
    }

    // Many bounces at once give the rows and counters of one listing each, with one insertion of the new
    // rows and no daily-log line.
    void manyAtOnceListLikeOneByOne()
    {
        // The first listing meets a row that already exists, and the third repeats, in other case,
        // an address that is new in this same batch. That second case has no row to raise yet when
        // the batch starts, so it shows whether the batch also looks among its own additions.
        const QList<BounceListModel::Listing> listings{
            {QStringLiteral("old@b.org"), soft("Full"), kWhen, 2, true},
            {QStringLiteral("a@b.org"), hard("Bad"), kWhen, 3, true},
            {QStringLiteral("A@B.org"), soft("Full"), kWhen.addDays(1), 9, false},
            {QStringLiteral("c@b.org"), soft("Full"), kWhen, -1, true},
        };
        BounceListModel single, many;
        // Both models start alike, with the limit on at 3 and one existing row, so that the
        // pictures compared below depend on the counts as well as on the kinds.
        for (BounceListModel *m : {&single, &many}) {
            m->setBounceLimit(true, 3);
            m->Bounce_AddToList(QStringLiteral("old@b.org"), hard("Bad"), kWhen, 1, false, BounceListModel::DailyLog::Skip);
        }
        for (const auto &l : listings)
            single.Bounce_AddToList(l.address, l.status, l.date, l.count, l.marked, BounceListModel::DailyLog::Skip);
        // The spies are made after the existing row is listed, so they see the signals of the
        // batch alone.
        QSignalSpy inserted(&many, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&many, &QAbstractItemModel::dataChanged);
        QSignalSpy totals(&many, &BounceListModel::totalsChanged);
        many.Bounce_AddToList(listings);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 2);
        // The one change announced is that of the existing row. The repeat inside the batch needs
        // none, as its row is inserted with the final values.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(totals.size(), 1);
        QCOMPARE(many.rowCount(), single.rowCount());
        for (int r = 0; r < single.rowCount(); ++r) {
            const auto &a = single.row(r), &b = many.row(r);
            // Comparing whole lists of values checks all fields of a row in one step; the picture
            // is cast because a QVariant takes an int directly.
            QCOMPARE((QVariantList{b.kind, b.address, b.reason, b.date, b.count, b.marked, int(b.picture)}),
                     (QVariantList{a.kind, a.address, a.reason, a.date, a.count, a.marked, int(a.picture)}));
        }
        QCOMPARE(many.hardBounceCount(), single.hardBounceCount());
        QCOMPARE(many.softBounceCount(), single.softBounceCount());
        LogWriter::waitWritten();
        // The call with a list leaves the daily log alone unless told to write, whereas the call
        // for a single address writes when its last argument is left out.
        QVERIFY(!QFile::exists(DailyBounceLog::filePath(Clock::now().date())));

        // The bounces of one message write the daily-log lines that one listing each would.
        const auto daily = [] {
            LogWriter::waitWritten();
            QFile f(DailyBounceLog::filePath(Clock::now().date()));
            const QByteArray lines = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            // Taking the file away after reading means that the next call returns only the lines
            // written since. QFile::remove closes the file first.
            f.remove();
            return lines;
        };
        BounceListModel oneByOne, batch;
        // Listed with Skip, so the row that exists beforehand adds no line to either side.
        for (BounceListModel *m : {&oneByOne, &batch})
            m->Bounce_AddToList(QStringLiteral("old@b.org"), hard("Bad"), kWhen, 1, false, BounceListModel::DailyLog::Skip);
        for (const auto &l : listings)
            oneByOne.Bounce_AddToList(l.address, l.status, l.date, l.count, l.marked);
        const QByteArray expected = daily();
        // One line per listing, repeats included. Without this check two empty logs would compare
        // equal and the test would prove nothing.
        QCOMPARE(expected.count("\r\n"), listings.size());
        batch.Bounce_AddToList(listings, BounceListModel::DailyLog::Write);
        QCOMPARE(daily(), expected);
    }

    // Addresses listed again are announced as the runs of neighbouring rows that hold them, not as one
    // span from the first of them to the end of the list; very many runs make one span of theirs.
    void listedAgainAnnouncesItsRows_data()
    {
        QTest::addColumn<QList<int>>("again"); // rows listed again, in listing order
        QTest::addColumn<Spans>("announced");
        // Listed as 39 then 0, announced as 0 then 39: spans come in row order, whatever the order
        // of listing.
        QTest::newRow("far apart") << QList<int>{39, 0} << Spans{{0, 0}, {39, 39}};
        // Rows 7, 8 and 9 touch, so they make one span, and listing row 8 twice neither splits nor
        // repeats it.
        QTest::newRow("a run, listed twice, out of order") << QList<int>{9, 7, 8, 8} << Spans{{7, 9}};
        // Rows 0, 2, 4 up to 148 are 75 runs of one row each. That is past what is announced
        // separately, so one span from the first to the last stands for them, the untouched rows
        // between included.
        QList<int> everyOther;
        for (int r = 0; r < 150; r += 2)
            everyOther << r;
        QTest::newRow("every other row") << everyOther << Spans{{0, 148}};
    }
    void listedAgainAnnouncesItsRows()
    {
        QFETCH(QList<int>, again);
        QFETCH(Spans, announced);
        BounceListModel m;
        // The Qt checker follows the model's signals and fails the test as soon as they disagree
        // with the rows, for example when an insertion is announced for the wrong place.
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<BounceListModel::Listing> rows;
        for (int i = 0; i < 200; ++i)
            rows.append({QStringLiteral("member%1@example.org").arg(i), hard("Gone"), kWhen, 1, false});
        m.Bounce_AddToList(rows);
        QList<BounceListModel::Listing> batch;
        for (int r : again)
            batch.append(rows.at(r));
        // A new address in the same batch makes the model insert a row as well. That row is
        // announced by the insertion and must not stretch the spans of changed rows.
        batch.append({QStringLiteral("new@example.org"), hard("Gone"), kWhen, -1, false});
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.Bounce_AddToList(batch);
        Spans spans;
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            const auto from = signal.at(0).toModelIndex(), to = signal.at(1).toModelIndex();
            // A span has to cover whole rows, from the first column to the count, because a repeat
            // can change any field.
            QCOMPARE(from.column(), 0);
            QCOMPARE(to.column(), int(BounceListModel::CountColumn));
            spans.append({from.row(), to.row()});
        }
        QCOMPARE(spans, announced);
        // Each row began at 1 and gains 1 per repeat. In the second table row, row 9 is listed
        // once more and ends at 2.
        QCOMPARE(m.row(again.first()).count, 1 + again.count(again.first()));
        QCOMPARE(m.rowCount(), 201);
    }

    // Control characters in a reason would break the lines and tab-parted fields of a text file
    // such as the daily log.
    void controlCharactersBlanked()
    {
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), QStringLiteral("Hard\tline\r\nbreak\x01"), kWhen, -1, false);
        // Each character becomes one space: CR and LF leave two, and the last one leaves a
        // trailing space that is not trimmed. The tab after the kind is the separator and is not
        // part of the reason.
        QCOMPARE(m.row(0).reason, QStringLiteral("line  break "));
    }

    // With the limit on, reaching it changes the picture of a soft row but does not mark it;
    // marking is left to Interface_SetThreshold, tested below.
    void limitOnNewBounces()
    {
        BounceListModel m;
        m.setBounceLimit(true, 3);
        for (int i = 0; i < 2; ++i)
            m.Bounce_AddToList(QStringLiteral("s@b.org"), soft("x"), kWhen, -1, false);
        QCOMPARE(m.row(0).picture, Picture::IconAlert);
        m.Bounce_AddToList(QStringLiteral("s@b.org"), soft("x"), kWhen, -1, false);
        // The third bounce makes the count equal to the limit, so equal already counts as reached.
        QCOMPARE(m.row(0).picture, Picture::IconStop);
        QVERIFY(!m.row(0).marked);
        // With the limit off, the next listing brings the count to 4 and the row still returns to
        // the soft picture, as the picture is worked out again at each listing.
        m.setBounceLimit(false, 3);
        m.Bounce_AddToList(QStringLiteral("s@b.org"), soft("x"), kWhen, -1, false);
        QCOMPARE(m.row(0).picture, Picture::IconAlert);
    }

    void remarking_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("markedBefore");
        QTest::addColumn<bool>("markedAfter");
        QTest::addColumn<int>("picture");
        // Limit 3.
        QTest::newRow("at limit") << soft("x") << qint64(3) << false << true << int(Picture::IconStop);
        QTest::newRow("above limit hard") << hard("x") << qint64(9) << false << true << int(Picture::IconStop);
        // A hard row stays marked below the limit, while the soft row below with the same count of
        // 2 is unmarked.
        QTest::newRow("hard below keeps mark") << hard("x") << qint64(2) << true << true << int(Picture::IconStop);
        QTest::newRow("soft below loses mark") << soft("x") << qint64(2) << true << false << int(Picture::IconAlert);
        // A bare status has an empty kind. Re-marking treats it like a soft row, although its
        // bounces belong to the hard total.
        QTest::newRow("bare below loses mark") << QStringLiteral("x") << qint64(1) << true << false << int(Picture::IconAlert);
    }
    // Each table row lists one address with a given count and mark, then applies the limit to it.
    // At or above the limit any kind is marked; below it the kind decides.
    void remarking()
    {
        QFETCH(QString, status);
        QFETCH(qint64, count);
        QFETCH(bool, markedBefore);
        QFETCH(bool, markedAfter);
        QFETCH(int, picture);
        BounceListModel m;
        m.Bounce_AddToList(QStringLiteral("a@b.org"), status, kWhen, count, markedBefore, BounceListModel::DailyLog::Skip);
        // The limit applies on change even while its check box is off.
        QCOMPARE(m.Interface_SetThreshold(3), 1);
        // The call above returned 1, the row at which a next call would go on; with one row that
        // is the end of the list.
        QCOMPARE(m.row(0).marked, markedAfter);
        QCOMPARE(int(m.row(0).picture), picture);
    }

    // A long list can be re-marked a few rows per call. The caller passes back the returned row
    // until it reaches the row count.
    void remarkingInSlices()
    {
        BounceListModel m;
        for (int i = 0; i < 10; ++i)
            m.Bounce_AddToList(QStringLiteral("u%1@b.org").arg(i), soft("x"), kWhen, i, false, BounceListModel::DailyLog::Skip);
        int next = 0;
        int slices = 0;
        // With 10 rows and 4 per call the slices start at rows 0, 4 and 8, which makes three
        // calls, the last with two rows.
        while (next < m.rowCount()) {
            next = m.Interface_SetThreshold(5, next, 4);
            ++slices;
        }
        QCOMPARE(slices, 3);
        // The counts equal the row numbers, so the limit of 5 marks rows 5 to 9 and the edge falls
        // inside the second slice.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(m.row(i).marked, i >= 5);
    }

    // The four rows have the counts 2, 3, 4 and 5, all different, so that a total reveals which
    // rows were taken off.
    void removeExactlyGiven()
    {
        BounceListModel m;
        QSignalSpy totals(&m, &BounceListModel::totalsChanged);
        m.Bounce_AddToList(QStringLiteral("a@b.org"), hard("x"), kWhen, 2, false, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("b@b.org"), soft("x"), kWhen, 3, false, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("c@b.org"), hard("x"), kWhen, 4, false, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("d@b.org"), soft("x"), kWhen, 5, false, BounceListModel::DailyLog::Skip);
        // Addresses match in any case, and one that is not listed is passed over without stopping
        // the others.
        m.Bounce_Remove({QStringLiteral("B@b.org"), QStringLiteral("c@b.org"), QStringLiteral("nobody@b.org")});
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.row(0).address, QStringLiteral("a@b.org"));
        QCOMPARE(m.row(1).address, QStringLiteral("d@b.org"));
        // Hard goes from 2 + 4 to 2 as c leaves, and soft from 3 + 5 to 5 as b leaves.
        QCOMPARE(m.hardBounceCount(), 2);
        QCOMPARE(m.softBounceCount(), 5);
        // The row of d moved from 3 to 1, so the lookup must be renumbered for the rows behind a
        // removal, not just lose the removed addresses.
        QCOMPARE(m.rowOf(QStringLiteral("d@b.org")), 1);
        QVERIFY(!m.containsAddress(QStringLiteral("c@b.org")));
        // The removed address lists afresh.
        m.Bounce_AddToList(QStringLiteral("c@b.org"), hard("x"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
        // The count starts again at 1; an entry left behind in the lookup would have raised the
        // old 4 or pointed at a wrong row.
        QCOMPARE(m.row(2).count, 1);
        m.Bounce_Remove({QStringLiteral("a@b.org"), QStringLiteral("c@b.org"), QStringLiteral("d@b.org")});
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.hardBounceCount(), 0);
        QCOMPARE(m.softBounceCount(), 0);
        // Five single listings and two removals give seven signals, so a removal of several rows
        // announces the totals once.
        QCOMPARE(totals.size(), 7);
        QCOMPARE((QStringList{m.entriesLabel(), m.hardBadgeText(), m.softBadgeText(), m.repeatingBadgeText()}),
                 (QStringList{"List empty", "0", "0", "0"}));
    }

    // Repeating counts each row's bounces beyond its first, none for a row whose stored count is 0, so
    // no total is ever negative, whatever is listed and removed.
    void totalsAreNeverNegative_data()
    {
        QTest::addColumn<QList<qint64>>("counts"); // a new row per count; -1 lists the first row again
        QTest::addColumn<QString>("hardTotal");
        QTest::addColumn<QString>("repeating");
        constexpr qint64 most = BounceListModel::kMostCount;
        // Taking bounces minus rows would give 0 - 2 = -2 here, which is why a row of 0 has to
        // count as no repeats instead of minus one.
        QTest::newRow("two rows of 0") << QList<qint64>{0, 0} << "0" << "0";
        // The first row rises from 0 to 1, its first bounce, so the hard total grows and the
        // repeats do not.
        QTest::newRow("a row of 0 listed again") << QList<qint64>{0, 0, -1} << "1" << "0";
        QTest::newRow("0 beside 3") << QList<qint64>{0, 3} << "3" << "2";
        // The largest qint64 is cut down to kMostCount, and the bounce added to that row leaves it
        // there. Both rows then hold the highest count, each with one bounce that is no repeat,
        // hence twice the count less 2.
        QTest::newRow("counts beyond the highest") << QList<qint64>{std::numeric_limits<qint64>::max(), most, -1}
                                                   << QString::number(2 * most) << QString::number(2 * most - 2);
    }
    void totalsAreNeverNegative()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QString, hardTotal);
        QFETCH(QString, repeating);
        BounceListModel m;
        int rows = 0;
        for (qint64 count : counts) {
            // The counter moves on only for a new row, so the addresses are u0 and u1 and a count
            // of -1 goes back to u0.
            const QString address = QStringLiteral("u%1@b.org").arg(count < 0 ? 0 : rows++);
            m.Bounce_AddToList(address, hard("x"), kWhen, count, false, BounceListModel::DailyLog::Skip);
        }
        // The badge groups digits with commas, which the expected text of the large totals does
        // not have.
        QCOMPARE(m.hardBadgeText().remove(','), hardTotal);
        QCOMPARE(m.repeatingBadgeText().remove(','), repeating);
        // Every table row ends with two rows, so removing row 0 twice empties the list. The total
        // in between must not dip below zero either.
        m.removeRowsAt({0});
        QVERIFY(m.repeatingCount() >= 0);
        m.removeRowsAt({0});
        QCOMPARE((QList<qint64>{m.hardBounceCount(), m.softBounceCount(), m.repeatingCount()}), (QList<qint64>{0, 0, 0}));
    }

    // Rows of 0 taken out in one pass (many scattered rows) leave the totals right as well.
    void zeroRowsRemovedInOnePass()
    {
        BounceListModel m;
        QList<int> doomed;
        // Even rows have 2 bounces and odd rows 0, which makes 150 x 2 = 300 soft bounces and 150
        // repeats, none of them from the odd rows.
        for (int i = 0; i < 300; ++i) {
            m.Bounce_AddToList(QStringLiteral("u%1@b.org").arg(i), soft("x"), kWhen, i % 2 ? 0 : 2, false,
                               BounceListModel::DailyLog::Skip);
            // Rows 0 and 1 of every four go, a pair with counts 2 and 0. That gives 75 separate
            // runs and takes off 150 bounces and 75 repeats.
            if (i % 4 < 2)
                doomed << i;
        }
        QCOMPARE(m.repeatingCount(), 150);
        m.removeRowsAt(doomed);
        QCOMPARE(m.rowCount(), 150);
        QCOMPARE(m.softBounceCount(), 150);
        QCOMPARE(m.repeatingCount(), 75);
    }

    // Four digits are needed to see the thousands separator; the singular and the empty wording
    // are checked in other tests.
    void entriesLabel()
    {
        BounceListModel m;
        for (int i = 0; i < 1250; ++i)
            m.Bounce_AddToList(QStringLiteral("u%1@b.org").arg(i), hard("x"), kWhen, 1, false, BounceListModel::DailyLog::Skip);
        QCOMPARE(m.entriesLabel(), QStringLiteral("1,250 entries"));
    }

    // A sort puts the rows in a new order: the address lookup and the selection follow the rows, and an
    // order that is no permutation of the rows changes nothing.
    void reorderFollowsTheRows_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("taken");
        QTest::newRow("reversed") << QList<int>{2, 1, 0} << true;
        // The value at place r is the old row that moves to r, so this order gives b, c, a.
        // Reversing is its own inverse and would pass with the mapping read backwards; a rotation
        // would not.
        QTest::newRow("rotated") << QList<int>{1, 2, 0} << true;
        // The length and the range are right here, so only a check for repeated rows can refuse
        // it. Taking it would list a twice and lose c.
        QTest::newRow("repeated row") << QList<int>{0, 0, 1} << false;
        QTest::newRow("too short") << QList<int>{1, 0} << false;
        QTest::newRow("out of range") << QList<int>{0, 1, 3} << false;
    }
    void reorderFollowsTheRows()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, taken);
        BounceListModel m;
        const QStringList addresses{"a@x.org", "b@x.org", "c@x.org"};
        for (const QString &a : addresses)
            m.Bounce_AddToList(a, hard("Gone"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
        // A view keeps its selection in persistent indexes like this one. It starts on b and must
        // still lead to b wherever the order puts that row.
        QPersistentModelIndex second = m.index(1, 0);
        QCOMPARE(m.reorder(order), taken);
        for (int r = 0; r < 3; ++r) {
            const QString expected = taken ? addresses.at(order.at(r)) : addresses.at(r);
            QCOMPARE(m.row(r).address, expected);
            QCOMPARE(m.rowOf(expected), r);
        }
        QCOMPARE(m.row(second.row()).address, QStringLiteral("b@x.org"));
        // A lookup that still held the old places would raise another row or add a fourth one.
        m.Bounce_AddToList(QStringLiteral("b@x.org"), hard("Gone"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
        QCOMPARE(m.row(m.rowOf(QStringLiteral("b@x.org"))).count, 2);
        QCOMPARE(m.rowCount(), 3);
    }
    // One ranged removal: the rows, the address index, the counters and the checker all agree after it.
    void rangedRemoval_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << 2 << QStringList{"c@x.org", "d@x.org", "e@x.org"};
        QTest::newRow("middle") << 1 << 3 << QStringList{"a@x.org", "e@x.org"};
        QTest::newRow("last") << 4 << 1 << QStringList{"a@x.org", "b@x.org", "c@x.org", "d@x.org"};
        QTest::newRow("all") << 0 << 5 << QStringList{};
        // Rows 3 to 5 of five do not all exist, so the call is refused as a whole and rows 3 and 4
        // stay.
        QTest::newRow("past the end: nothing") << 3 << 3 << QStringList{"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"};
    }
    void rangedRemoval()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QStringList, left);
        BounceListModel m;
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // a..e: Hard 1, Soft 2, Hard 3, Soft 4, Hard 5
        const QStringList all{"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"};
        for (int i = 0; i < all.size(); ++i)
            m.Bounce_AddToList(all.at(i), i % 2 ? soft("x") : hard("x"), kWhen, i + 1, false, BounceListModel::DailyLog::Skip);
        QSignalSpy totals(&m, &BounceListModel::totalsChanged);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);

        // The return value, the removal signal and the totals signal must agree: one of each when
        // rows go, and none when the range is refused.
        QCOMPARE(m.removeRows(first, count), left.size() < all.size());
        QCOMPARE(removed.size(), left.size() < all.size() ? 1 : 0);
        QCOMPARE(totals.size(), removed.size());
        // The totals are added up from the rows left. For the middle range, a with 1 and e with 5
        // remain, which makes 6 hard and 0 soft.
        qint64 hardLeft = 0, softLeft = 0;
        QCOMPARE(m.rowCount(), left.size());
        for (int r = 0; r < left.size(); ++r) {
            QCOMPARE(m.row(r).address, left.at(r));
            QCOMPARE(m.rowOf(left.at(r)), r);
            (m.row(r).kind == QLatin1String("Soft") ? softLeft : hardLeft) += m.row(r).count;
        }
        for (const QString &a : all)
            QCOMPARE(m.containsAddress(a), left.contains(a));
        QCOMPARE(m.hardBounceCount(), hardLeft);
        QCOMPARE(m.softBounceCount(), softLeft);
        // The index still serves listing: a kept address raises its row, a removed one lists afresh.
        for (const QString &a : all)
            m.Bounce_AddToList(a, hard("x"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
        QCOMPARE(m.rowCount(), all.size());
        // The address at place i was listed with i + 1 bounces, so a kept one now has i + 2, for
        // example 6 for e.
        for (const QString &a : all)
            QCOMPARE(m.row(m.rowOf(a)).count, left.contains(a) ? all.indexOf(a) + 2 : 1);
    }

    // Rows in many separate runs go in one pass, announced as a reset; a few runs go run by run. A
    // save's snapshot taken before keeps its rows.
    void scatteredRemoval_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("resets");
        // 200 single rows go in one pass, whereas 50 single rows from a list of 5000 still go run
        // by run, each with its own removal signal.
        QTest::newRow("every other row of 400: one pass") << 400 << 2 << 0 << 1;
        QTest::newRow("every hundredth row: run by run") << 400 << 100 << 4 << 0;
        QTest::newRow("rows over two blocks: run by run") << 5000 << 100 << 50 << 0;
    }
    void scatteredRemoval()
    {
        QFETCH(int, size);
        QFETCH(int, step);
        QFETCH(int, removals);
        QFETCH(int, resets);
        BounceListModel m;
        for (int i = 0; i < size; ++i)
            m.Bounce_AddToList(QStringLiteral("u%1@x.org").arg(i), hard("x"), kWhen, 1, false, BounceListModel::DailyLog::Skip);
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The copy is taken before the removal and must not see it; a removal that changed shared
        // rows in place would fail the last check of the loop below.
        const BlockList<BounceListModel::Row> snapshot = m.rows();
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QList<int> rows;
        for (int r = size - 1; r >= 0; r -= step)
            rows << r << r; // any order, repeats ignored
        // Rows outside the list are ignored too, just before the first and just past the last.
        rows << -1 << size;
        m.removeRowsAt(rows);
        QCOMPARE(removed.size(), removals);
        QCOMPARE(reset.size(), resets);
        // The rounded-up quotient is the number of distinct rows given: (400 + 99) / 100 = 4,
        // namely rows 399, 299, 199 and 99.
        QCOMPARE(m.rowCount(), size - (size + step - 1) / step);
        // All rows are hard with a count of 1, so the total has to equal the number of rows.
        QCOMPARE(m.hardBounceCount(), m.rowCount());
        for (int i = 0; i < size; ++i) {
            const QString a = QStringLiteral("u%1@x.org").arg(i);
            // The rows were picked from the end downwards, so the distance from the last row
            // decides, not the row number itself.
            const bool gone = (size - 1 - i) % step == 0;
            QCOMPARE(m.containsAddress(a), !gone);
            if (!gone)
                QCOMPARE(m.row(m.rowOf(a)).address, a);
            QCOMPARE(snapshot.at(i).address, a);
        }
    }

    // A sort by each column of a list over two blocks, at once or aside, then a removal of half its rows
    // at random: after each the list holds exactly the rows a plain sort and a plain filter give.
    void sortAndHalfRemovalMatchPlainOnes_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("aside");
        // The second sort order exists for the first two columns: by mark instead of kind, and by
        // domain instead of address. Seven pairs, two directions and two ways of working make 28
        // table rows.
        const std::pair<int, bool> columns[] = {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {3, false}, {4, false}};
        for (const auto &[column, alternate] : columns)
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                for (const bool aside : {false, true})
                    QTest::addRow("column %d%s %s%s", column, alternate ? " alternate" : "",
                                  order == Qt::AscendingOrder ? "ascending" : "descending", aside ? " aside" : "")
                        << column << alternate << int(order) << aside;
    }
    void sortAndHalfRemovalMatchPlainOnes()
    {
        QFETCH(int, column);
        QFETCH(bool, alternate);
        QFETCH(int, order);
        QFETCH(bool, aside);
        constexpr int kRows = 5000;
        // The seed differs for each column, variant and direction, but not for aside. Both ways of
        // working thus sort the same list and can be compared when one of them fails.
        const quint32 seed = quint32(column * 4 + alternate * 2 + order + 1);
        BounceListModel m;
        const QList<Row> listed = listDrawn(m, kRows, seed);
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Lists up to this size are sorted within the call. With 0 the list is always sorted
        // aside, and with kRows the same call finishes before it returns.
        m.setSortedAtOnce(aside ? 0 : kRows);
        QSignalSpy sorting(&m, &BounceListModel::sortingChanged);
        m.sortRowsAside(column, Qt::SortOrder(order), alternate);
        QCOMPARE(m.isSorting(), aside);
        // The answer is put in place by the event loop, which this macro keeps running while it
        // waits. A plain loop on isSorting would never end.
        QTRY_VERIFY_WITH_TIMEOUT(!m.isSorting(), 30000);
        // One signal at the start and one at the end of a sort aside, and none when the sort is
        // done at once.
        QCOMPARE(sorting.size(), aside ? 2 : 0);
        const QList<Row> sorted = plainlySorted(listed, column, Qt::SortOrder(order), alternate);
        compareRows(m, sorted);
        // A failure in compareRows ends only that helper, so without this the test would go on to
        // remove rows from a list already known to be wrong.
        if (QTest::currentTestFailed())
            return;

        // Shuffling all row numbers and keeping the first half gives 2500 different rows in random
        // order, which also makes the removal cope with unsorted input.
        QList<int> doomed(kRows);
        std::iota(doomed.begin(), doomed.end(), 0);
        std::shuffle(doomed.begin(), doomed.end(), QRandomGenerator(seed));
        doomed.resize(kRows / 2);
        const QSet<int> gone(doomed.cbegin(), doomed.cend());
        if (aside) {
            // As an export removes the rows it wrote: worked out from a snapshot, put in place at once.
            QList<BounceListModel::WrittenRow> written;
            // A written row pairs the row number with its count at the time of writing. When the
            // count has changed since, the row has new bounces and is not removed.
            for (int r : std::as_const(doomed))
                written.append({r, m.row(r).count});
            m.setRemovedAtOnce(0);
            m.removeWrittenRowsAside(written);
            // Nothing may be finished before the event loop has run, however fast the work itself
            // was.
            QVERIFY(m.isRemoving());
            QTRY_VERIFY_WITH_TIMEOUT(!m.isRemoving(), 30000);
        } else {
            m.removeRowsAt(doomed);
        }
        // A plain filter of the sorted rows, so the order left by the sort must survive the
        // removal too.
        QList<Row> left;
        for (int r = 0; r < sorted.size(); ++r)
            if (!gone.contains(r))
                left << sorted.at(r);
        compareRows(m, left);
        for (int r : std::as_const(doomed))
            QVERIFY(!m.containsAddress(sorted.at(r).address));
    }

    // Whatever the list takes while a sort is worked out aside stays: rows listed meanwhile after the
    // sorted ones, marks and counts with their rows; rows removed or moved meanwhile have the rows then
    // listed sorted, and a later sort takes the place of the earlier.
    void changesWhileSortingAside_data()
    {
        QTest::addColumn<QString>("meanwhile");
        for (const char *change : {"nothing", "a row listed", "a row listed again", "a mark set", "rows removed",
                                   "a sort at once", "a later sort aside"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void changesWhileSortingAside()
    {
        QFETCH(QString, meanwhile);
        BounceListModel m;
        // From here on rows is the plain counterpart of the model: every change made to the model
        // is repeated on it, in the order of listing, and it is sorted at the end.
        QList<Row> rows = listDrawn(m, 3000, 7);
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setSortedAtOnce(0);
        m.sortRowsAside(BounceListModel::AddressColumn, Qt::AscendingOrder, false);
        QVERIFY(m.isSorting());
        int column = BounceListModel::AddressColumn;
        // The changes come before the answer, which waits for the event loop.
        const int second = m.rowOf(rows.at(1).address);
        if (meanwhile == QLatin1String("a row listed")) {
            // The name starts with a digit and would sort ahead of all the others, which start
            // with letters. Finding it at the end shows that the late row was appended and not
            // sorted in.
            m.Bounce_AddToList(QStringLiteral("0late@x.org"), hard("x"), kWhen, 1, false, BounceListModel::DailyLog::Skip);
        } else if (meanwhile == QLatin1String("a row listed again")) {
            // A repeat replaces kind, reason, date and mark and adds one to the count. The
            // finished sort must keep these values instead of putting back those it started from.
            m.Bounce_AddToList(rows.at(1).address, soft("again"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
            rows[1].kind = QStringLiteral("Soft");
            rows[1].reason = QStringLiteral("again");
            rows[1].date = kWhen;
            rows[1].count = std::min<qint64>(rows.at(1).count + 1, BounceListModel::kMostCount);
            rows[1].marked = false;
        } else if (meanwhile == QLatin1String("a mark set")) {
            // The model is changed by its shown row number, which is still that before the sort,
            // and the mark has to travel with the row to its sorted place.
            m.setData(m.index(second, 0), rows.at(1).marked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            rows[1].marked = !rows.at(1).marked;
        } else if (meanwhile == QLatin1String("rows removed")) {
            m.removeRowsAt({0, 1, 2999});
            // The last row goes first, because taking the first two off would shift it to 2997.
            rows.remove(2999);
            rows.remove(0, 2);
        } else if (meanwhile == QLatin1String("a sort at once")) {
            // The sort at once ends the one aside, so the result can be compared straight away
            // without running the event loop.
            m.sortRows(BounceListModel::CountColumn, Qt::DescendingOrder, false);
            QVERIFY(!m.isSorting());
            rows = plainlySorted(rows, BounceListModel::CountColumn, Qt::DescendingOrder, false);
            compareRows(m, rows);
            return;
        } else if (meanwhile == QLatin1String("a later sort aside")) {
            // The expected list is sorted from the order of listing. Rows with equal reasons must
            // keep that order, which would fail if the earlier sort by address had been put in
            // place first.
            m.sortRowsAside(BounceListModel::ReasonColumn, Qt::DescendingOrder, false);
            column = BounceListModel::ReasonColumn;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m.isSorting(), 30000);
        // The rows are sorted after the changes were applied to them. That fits removed rows as
        // well, where the model sorts what is then listed.
        QList<Row> expected = plainlySorted(rows, column, column == BounceListModel::ReasonColumn ? Qt::DescendingOrder : Qt::AscendingOrder, false);
        if (meanwhile == QLatin1String("a row listed"))
            expected << Row{QStringLiteral("Hard"), QStringLiteral("0late@x.org"), QStringLiteral("x"), kWhen, 1, false};
        compareRows(m, expected);
        // Nothing is applied twice: the list stays as it is.
        QTest::qWait(50);
        QCOMPARE(m.row(0).address, expected.at(0).address);
    }

    // Whatever the list takes while a removal is worked out aside applies to the rows left, as if the
    // removal had been done at once: the rows shown meanwhile are the rows before it, so a change by row
    // number follows its row, and a change to a row that goes is refused.
    void changesWhileRemovingAside_data()
    {
        QTest::addColumn<QString>("meanwhile");
        for (const char *change : {"nothing", "a row listed", "a kept row listed again", "a removed row listed again",
                                   "a kept row's mark set", "a removed row's mark set", "shown rows removed",
                                   "addresses removed", "written rows removed", "a sort at once", "a sort aside",
                                   "the Select menu", "a save's snapshot"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void changesWhileRemovingAside()
    {
        QFETCH(QString, meanwhile);
        BounceListModel m;
        const QList<Row> listed = listDrawn(m, 3000, 11);
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Every other row written and removed, except row 4, listed again after it was written.
        QList<BounceListModel::WrittenRow> written;
        QList<Row> rows;
        for (int r = 0; r < listed.size(); ++r) {
            // Row 4 is given with a count of 0 instead of its real one, which looks to the model
            // like bounces added since the writing.
            if (r % 2 == 0)
                written.append({r, r == 4 ? 0 : listed.at(r).count});
            // Should row 4 have been drawn with a count of 0, the two counts agree and it goes
            // like the other even rows.
            if (r % 2 == 1 || (r == 4 && listed.at(r).count > 0))
                rows << listed.at(r);
        }
        m.setRemovedAtOnce(0);
        m.setSortedAtOnce(0);
        QSignalSpy removing(&m, &BounceListModel::removingChanged);
        m.removeWrittenRowsAside(written);
        QVERIFY(m.isRemoving());
        // The full list stays visible until the removal is put in place, so the row numbers used
        // below are those of listed, not of rows.
        QCOMPARE(m.rowCount(), listed.size());
        // Gives what a repeat makes of a row, apart from the count: a kept row goes up by one,
        // while a row on its way out starts again at 1.
        const auto again = [](Row row) {
            row.kind = QStringLiteral("Soft");
            row.reason = QStringLiteral("again");
            row.date = kWhen;
            row.marked = false;
            return row;
        };
        // Works by address, since a row's place in rows differs from its shown number once the
        // even rows are missing.
        const auto drop = [&rows](const Row &gone) {
            rows.removeIf([&gone](const Row &row) { return row.address == gone.address; });
        };
        const auto shown = [&m](int r) { return m.index(r, 0); };
        if (meanwhile == QLatin1String("a row listed")) {
            m.Bounce_AddToList(QStringLiteral("0late@x.org"), hard("x"), kWhen, 1, false, BounceListModel::DailyLog::Skip);
            rows << Row{QStringLiteral("Hard"), QStringLiteral("0late@x.org"), QStringLiteral("x"), kWhen, 1, false};
        } else if (meanwhile == QLatin1String("a kept row listed again")) {
            m.Bounce_AddToList(listed.at(1).address, soft("again"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
            // Shown row 1 is the first one kept, hence place 0 among the rows left.
            rows[0] = again(rows.at(0));
            rows[0].count = std::min<qint64>(rows.at(0).count + 1, BounceListModel::kMostCount);
        } else if (meanwhile == QLatin1String("a removed row listed again")) {
            // It is listed anew, after the rows left.
            m.Bounce_AddToList(listed.at(0).address, soft("again"), kWhen, -1, false, BounceListModel::DailyLog::Skip);
            Row row = again(listed.at(0));
            row.count = 1;
            rows << row;
        } else if (meanwhile == QLatin1String("a kept row's mark set")) {
            // Shown row 2999 is odd, so it is kept and is the last of the rows left, far from its
            // shown number.
            QVERIFY(m.setData(shown(2999), listed.at(2999).marked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
            rows.last().marked = !rows.last().marked;
        } else if (meanwhile == QLatin1String("a removed row's mark set")) {
            // Row 2 is on its way out, so the call answers false and the expected rows stay as
            // they are.
            QVERIFY(!m.setData(shown(2), Qt::Checked, Qt::CheckStateRole));
        } else if (meanwhile == QLatin1String("shown rows removed")) {
            // Row 2 is going already and must not be taken off twice; only rows 1 and 2999 leave
            // the expected rows.
            m.removeRowsAt({1, 2, 2999});
            drop(listed.at(1));
            drop(listed.at(2999));
        } else if (meanwhile == QLatin1String("addresses removed")) {
            // Row 6 is going already, so naming its address again changes nothing, and only row 3
            // goes in addition.
            m.Bounce_Remove({listed.at(3).address, listed.at(6).address});
            drop(listed.at(3));
        } else if (meanwhile == QLatin1String("written rows removed")) {
            // A second removal arrives while the first is pending. Its row numbers also refer to
            // the rows shown; row 5 goes with its count unchanged, and row 8 was going anyway.
            m.removeWrittenRowsAside({{5, listed.at(5).count}, {8, listed.at(8).count}});
            drop(listed.at(5));
            QTRY_VERIFY_WITH_TIMEOUT(!m.isRemoving(), 30000);
        } else if (meanwhile == QLatin1String("a sort at once")) {
            // The sort has to work on the rows left. Sorting the shown rows and then removing by
            // the old row numbers would take the wrong ones.
            m.sortRows(BounceListModel::CountColumn, Qt::DescendingOrder, false);
            rows = plainlySorted(rows, BounceListModel::CountColumn, Qt::DescendingOrder, false);
        } else if (meanwhile == QLatin1String("a sort aside")) {
            m.sortRowsAside(BounceListModel::AddressColumn, Qt::AscendingOrder, false);
            QTRY_VERIFY_WITH_TIMEOUT(!m.isSorting(), 30000);
            rows = plainlySorted(rows, BounceListModel::AddressColumn, Qt::AscendingOrder, false);
        } else if (meanwhile == QLatin1String("the Select menu")) {
            // The test accepts every row, so each row left must end up marked, including those
            // whose place changes with the removal.
            m.setMarks([](const Row &) { return true; });
            for (Row &row : rows)
                row.marked = true;
        } else if (meanwhile == QLatin1String("a save's snapshot")) {
            m.finishRemoval();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m.isRemoving(), 30000);
        compareRows(m, rows);
        // Being written is not enough to be gone: row 4, or row 0 when it is listed again, is
        // still found, and the others are not.
        for (const BounceListModel::WrittenRow &w : std::as_const(written)) {
            const QString &address = listed.at(w.row).address;
            const bool kept = std::any_of(rows.cbegin(), rows.cend(), [&](const Row &row) { return row.address == address; });
            QCOMPARE(m.containsAddress(address), kept);
        }
        // Each start is matched by an end, so the number of signals is even, also when a second
        // removal followed the first. The first signal says that the removal began.
        QCOMPARE(removing.size() % 2, 0);
        QCOMPARE(removing.first().first().toBool(), true);
        // The thread's answer, come after the removal was put in place, is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(m.findChildren<QObject *>(Qt::FindDirectChildrenOnly).isEmpty(), 30000);
        // Compared once more after the late answer, which would have removed rows by numbers that
        // no longer fit.
        compareRows(m, rows);
    }

    // The model sorts itself by a column; the index and persistent indexes follow the rows.
    void sortRows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<QStringList>("expected");
        // zed@alpha (Hard 10, marked, 14th 10:00), Ann@gamma (Soft 9, 14th 09:00), bob@beta (Hard 2, marked, 10th)
        QTest::newRow("address, case ignored") << 1 << int(Qt::AscendingOrder) << false
                                               << QStringList{"Ann@gamma.org", "bob@beta.net", "zed@alpha.com"};
        QTest::newRow("address descending") << 1 << int(Qt::DescendingOrder) << false
                                            << QStringList{"zed@alpha.com", "bob@beta.net", "Ann@gamma.org"};
        QTest::newRow("domain") << 1 << int(Qt::AscendingOrder) << true
                                << QStringList{"zed@alpha.com", "bob@beta.net", "Ann@gamma.org"};
        // 2, 9, 10 is the order by number; compared as text, "10" would come before "2".
        QTest::newRow("count") << 4 << int(Qt::AscendingOrder) << false
                               << QStringList{"bob@beta.net", "Ann@gamma.org", "zed@alpha.com"};
        // Two rows share the 14th, so the time of day has to decide between 09:00 and 10:00.
        QTest::newRow("date") << 3 << int(Qt::AscendingOrder) << false
                              << QStringList{"bob@beta.net", "Ann@gamma.org", "zed@alpha.com"};
        QTest::newRow("mark: unmarked first, equal rows keep their order")
            << 0 << int(Qt::AscendingOrder) << true << QStringList{"Ann@gamma.org", "zed@alpha.com", "bob@beta.net"};
        // Both hard rows tie, and zed stays before bob as listed; the soft row follows.
        QTest::newRow("kind text") << 0 << int(Qt::AscendingOrder) << false
                                   << QStringList{"zed@alpha.com", "bob@beta.net", "Ann@gamma.org"};
        // Nothing can be compared in this column, so all rows tie, and sorting downwards must not
        // reverse them.
        QTest::newRow("an empty column keeps the order") << 9 << int(Qt::DescendingOrder) << false
                                                         << QStringList{"zed@alpha.com", "Ann@gamma.org", "bob@beta.net"};
    }
    void sortRows()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(bool, alternate);
        QFETCH(QStringList, expected);
        BounceListModel m;
        QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.Bounce_AddToList(QStringLiteral("zed@alpha.com"), hard("x"), QDateTime(QDate(2026, 3, 14), QTime(10, 0)), 10, true,
                           BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("Ann@gamma.org"), soft("x"), QDateTime(QDate(2026, 3, 14), QTime(9, 0)), 9, false,
                           BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList(QStringLiteral("bob@beta.net"), hard("x"), QDateTime(QDate(2026, 3, 10), QTime(12, 0)), 2, true,
                           BounceListModel::DailyLog::Skip);
        // Taken in the address column, so the check at the end covers both the new row and the
        // column of the index.
        const QPersistentModelIndex bob = m.index(2, 1);
        m.sortRows(column, Qt::SortOrder(order), alternate);
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(m.row(r).address, expected.at(r));
            QCOMPARE(m.rowOf(expected.at(r)), r);
        }
        QCOMPARE(bob.data().toString(), QStringLiteral("bob@beta.net"));
    }
};

// Gives the tests a core application without a GUI, which is enough for the event loop that sorts
// and removals aside wait for.
QTEST_GUILESS_MAIN(TstBounceListModel)
#include "tst_bouncelistmodel.moc"
