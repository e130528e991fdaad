#include <QtTest>

#include <algorithm>
#include <optional>

#include "base/BlockList.h"

namespace {

constexpr qsizetype kBlock = BlockList<int>::kBlock;

BlockList<int> numbers(qsizetype n)
{
    BlockList<int> list;
    for (qsizetype i = 0; i < n; ++i)
        list.append(int(i));
    return list;
}

QList<int> items(const BlockList<int> &list)
{
    return QList<int>(list.begin(), list.end());
}

// An item that counts how often items are moved and copied.
struct Counted {
    static inline qsizetype moves = 0;
    static inline qsizetype copies = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted &other) : value(other.value) { ++copies; }
    Counted(Counted &&other) noexcept : value(other.value) { ++moves; }
    Counted &operator=(const Counted &other)
    {
        value = other.value;
        ++copies;
        return *this;
    }
    Counted &operator=(Counted &&other) noexcept
    {
        value = other.value;
        ++moves;
        return *this;
    }
};

using Runs = QList<BlockList<int>::Run>;

// Scattered runs of one to three items over size items, the first at from.
Runs scatteredRuns(QRandomGenerator &random, qsizetype size, qsizetype from, int runs)
{
    QList<qsizetype> starts;
    while (starts.size() < runs) {
        const qsizetype at = from + random.bounded(int(size - from - 3));
        if (std::none_of(starts.begin(), starts.end(), [at](qsizetype s) { return std::abs(s - at) < 4; }))
            starts << at;
    }
    std::sort(starts.begin(), starts.end());
    Runs scattered;
    for (qsizetype at : std::as_const(starts))
        scattered.append({at, qsizetype(1 + random.bounded(3))});
    scattered.first().first = from;
    return scattered;
}

} // namespace

class TestBlockList : public QObject {
    Q_OBJECT

private slots:
    // A copy (a save's snapshot) keeps what the list held, and a change to the list copies only the
    // block it touches: the other blocks stay shared.
    void copiesShareUntilChanged()
    {
        BlockList<int> list = numbers(3 * kBlock + 5);
        const BlockList<int> copy = list;
        const QList<int> before = items(copy);
        list[kBlock + 7] = -1;
        list.append(-2);
        QCOMPARE(items(copy), before);
        QCOMPARE(list.at(kBlock + 7), -1);
        QCOMPARE(list.at(list.size() - 1), -2);
        QCOMPARE(&list.at(0), &copy.at(0));
        QCOMPARE(&list.at(2 * kBlock), &copy.at(2 * kBlock));
        QVERIFY(&list.at(kBlock) != &copy.at(kBlock));
        QVERIFY(&list.at(3 * kBlock) != &copy.at(3 * kBlock));
    }

    // Removals, within a block or across blocks, leave the items a QList would, and a copy taken
    // before keeps its own.
    void removeAsAList_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("within a block") << 2 * kBlock << qsizetype(10) << qsizetype(5);
        QTest::newRow("across a block's end") << 3 * kBlock << kBlock - 3 << qsizetype(7);
        QTest::newRow("whole blocks from the start") << 3 * kBlock + 1 << qsizetype(0) << 2 * kBlock;
        QTest::newRow("the last items") << 2 * kBlock + 9 << kBlock + 4 << kBlock + 5;
        QTest::newRow("back to a block's end") << 2 * kBlock + 3 << kBlock << kBlock + 3;
        QTest::newRow("all") << kBlock + 1 << qsizetype(0) << kBlock + 1;
        QTest::newRow("none") << kBlock << qsizetype(3) << qsizetype(0);
    }
    void removeAsAList()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, count);
        BlockList<int> list = numbers(size);
        const BlockList<int> copy = list;
        QList<int> expected = items(list);
        list.remove(from, count);
        expected.remove(from, count);
        QCOMPARE(list.size(), expected.size());
        QCOMPARE(items(list), expected);
        QCOMPARE(items(copy), items(numbers(size)));
        // Appending goes on where the items now end.
        list.append(-1);
        expected.append(-1);
        QCOMPARE(items(list), expected);
    }

    // Scattered runs go in one pass that leaves what a QList would; the list reads right at each run it
    // announces; a copy taken before keeps its items, and the blocks before the first run stay shared.
    void removeRunsAsAList_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<int>("runs");
        QTest::newRow("a few runs in one block") << kBlock / 2 << qsizetype(7) << 5;
        QTest::newRow("sixty runs over blocks") << 5 * kBlock + 17 << kBlock + 3 << 60;
        QTest::newRow("runs from the first item") << 3 * kBlock << qsizetype(0) << 40;
        QTest::newRow("many runs in the last blocks") << 4 * kBlock + 1 << 2 * kBlock - 2 << 500;
    }
    void removeRunsAsAList()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, from);
        QFETCH(int, runs);
        QRandomGenerator random(quint32(size + runs));
        for (int round = 0; round < 5; ++round) {
            const Runs scattered = scatteredRuns(random, size, from, runs);
            BlockList<int> list = numbers(size);
            const BlockList<int> copy = list;
            QList<int> expected = items(list);
            qsizetype announced = 0;
            list.remove(scattered, [&](qsizetype first, qsizetype count, const auto &take) {
                const BlockList<int>::Run &run = scattered.at(announced++);
                QCOMPARE(count, run.count);
                QCOMPARE(items(list), expected);
                QCOMPARE(qsizetype(list.at(first)), run.first);
                take();
                expected.remove(first, count);
                QCOMPARE(items(list), expected);
            });
            QCOMPARE(announced, scattered.size());
            QCOMPARE(list.size(), expected.size());
            QCOMPARE(items(list), expected);
            QCOMPARE(items(copy), items(numbers(size)));
            if (from >= kBlock) {
                QCOMPARE(&list.at(0), &copy.at(0));
                QCOMPARE(&list.at(from / kBlock * kBlock - 1), &copy.at(from / kBlock * kBlock - 1));
            }
            list.append(-1);
            expected.append(-1);
            QCOMPARE(items(list), expected);
        }
    }

    // However many runs go, each item kept after the first of them moves once; a list that shares its
    // blocks with a copy copies only the blocks it keeps from the first run's on.
    void removalMovesEachItemOnce_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("its own blocks") << false;
        QTest::newRow("blocks a copy shares") << true;
    }
    void removalMovesEachItemOnce()
    {
        QFETCH(bool, shared);
        constexpr qsizetype size = 8 * kBlock + 5;
        constexpr qsizetype from = 2 * kBlock + 10;
        BlockList<Counted> list;
        for (qsizetype i = 0; i < size; ++i)
            list.append(Counted(int(i)));
        std::optional<BlockList<Counted>> copy;
        if (shared)
            copy = list;
        QRandomGenerator random(7);
        QList<BlockList<Counted>::Run> scattered;
        for (const BlockList<int>::Run &run : scatteredRuns(random, size, from, 60))
            scattered.append({run.first, run.count});
        qsizetype removed = 0;
        for (const auto &run : std::as_const(scattered))
            removed += run.count;
        Counted::moves = 0;
        Counted::copies = 0;
        list.remove(scattered);
        QCOMPARE(list.size(), size - removed);
        const qsizetype keptAfter = size - from - removed;
        const qsizetype keptBlocksCopied = (list.size() + kBlock - 1) / kBlock - from / kBlock;
        QVERIFY2(Counted::moves + Counted::copies <= keptAfter + (shared ? keptBlocksCopied * kBlock : 0),
                 qPrintable(QStringLiteral("%1 moves, %2 copies").arg(Counted::moves).arg(Counted::copies)));
        if (!shared)
            QCOMPARE(Counted::copies, 0);
        for (qsizetype i = 0; copy && i < size; ++i)
            QCOMPARE(copy->at(i).value, int(i));
    }

    void takesAList()
    {
        BlockList<int> list = numbers(5);
        QList<int> given;
        for (int i = 0; i < 2 * kBlock + 3; ++i)
            given.append(-i);
        const QList<int> expected = given;
        list = std::move(given);
        QCOMPARE(items(list), expected);
        list = QList<int>();
        QVERIFY(list.isEmpty());
        QCOMPARE(list.begin(), list.end());
    }
};

QTEST_GUILESS_MAIN(TestBlockList)
#include "tst_blocklist.moc"
