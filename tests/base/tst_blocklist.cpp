#include <QtTest>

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
