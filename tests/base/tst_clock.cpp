#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

#include "base/Clock.h"

// The clock a log line is stamped with: worked out once a second, it must still follow the time.
class TestClock : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Stamps taken across the turn of seconds lie between the moments around them, in local time, and
    // the stamp moves on with the seconds rather than keeping the first one worked out.
    void toTheSecondFollowsTheTime()
    {
        QDateTime first;
        QDateTime last;
        QElapsedTimer spent;
        spent.start();
        const auto moving = [&] { return last.toSecsSinceEpoch() < first.toSecsSinceEpoch() + 2; };
        while (!first.isValid() || (moving() && !spent.hasExpired(60000))) {
            const qint64 before = QDateTime::currentSecsSinceEpoch();
            const QDateTime stamp = Clock::nowToTheSecond();
            const qint64 after = QDateTime::currentSecsSinceEpoch();
            QVERIFY(stamp.toSecsSinceEpoch() >= before);
            QVERIFY(stamp.toSecsSinceEpoch() <= after);
            QCOMPARE(stamp.time().msec(), 0);
            QCOMPARE(stamp.timeSpec(), Qt::LocalTime);
            if (!first.isValid())
                first = stamp;
            last = stamp;
            QTest::qWait(5);
        }
        QVERIFY(last.toSecsSinceEpoch() >= first.toSecsSinceEpoch() + 2);
    }

    // A pinned clock pins the stamps too, to the moment as pinned.
    void pinnedClockPinsTheStamp()
    {
        const QDateTime moment(QDate(2026, 12, 14), QTime(9, 0, 0, 250));
        Clock::setFixed(moment);
        QCOMPARE(Clock::nowToTheSecond(), moment);
        Clock::setFixed(QDateTime());
        QVERIFY(qAbs(Clock::nowToTheSecond().secsTo(QDateTime::currentDateTime())) <= 1);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
