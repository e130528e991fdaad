/*
 * Checks the text search in a bounce list: it starts at a given row, goes down without wrapping,
 * ignores case and answers with the row's index or -1. A new list of three rows is built for each
 * case, the last row having no address.
 */
#include "bouncelist/BounceListModel.h"
#include "export/BounceListFind.h"

#include <QTest>

class TstBounceListFind : public QObject {
    Q_OBJECT
private slots:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("found");
        QTest::newRow("from the top, in the reason only") << "mailbox full" << 0 << 1;
        QTest::newRow("case ignored") << "ANN@EXAMPLE" << 0 << 0;
        // Address and reason are searched as one text joined by a blank, so a match may run from
        // the end of one into the other.
        QTest::newRow("across the blank between address and reason") << "com unknown" << 0 << 0;
        QTest::newRow("the next match below") << "example" << 1 << 1;
        QTest::newRow("no wrap to the top") << "ann@" << 1 << -1;
        QTest::newRow("kind is not searched") << "Soft" << 0 << -1;
        QTest::newRow("count is not searched") << "7" << 0 << -1;
        QTest::newRow("not found") << "nobody" << 0 << -1;
        // Without an address there is no joining blank either: the text searched begins with the
        // reason's first letter.
        QTest::newRow("an empty address: reason alone") << " quota" << 0 << -1;
        QTest::newRow("empty text finds nothing") << "" << 0 << -1;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, found);
        BounceListModel m;
        const QDateTime when(QDate(2026, 3, 14), QTime(9, 0, 0));
        m.Bounce_AddToList("ann@example.com", "Hard\tUnknown user", when, 7, true, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList("bob@example.org", "Soft\tMailbox full", when, 1, true, BounceListModel::DailyLog::Skip);
        m.Bounce_AddToList("", "Soft\tquota", when, 1, true, BounceListModel::DailyLog::Skip);
        QCOMPARE(BounceListFind::findFrom(m, text, from), found);
    }
};

QTEST_GUILESS_MAIN(TstBounceListFind)
#include "tst_bouncelistfind.moc"
