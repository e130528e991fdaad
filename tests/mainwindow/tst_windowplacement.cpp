/*
 * Checks how WindowPlacement::place turns stored bounds, the screens and the number of open
 * windows into the bounds of a new window. The table test runs one case per row through a single
 * call. The stagger test calls the function repeatedly and feeds what one call returns for storing
 * into the next, as windows opened one after another would. Neither test keeps state outside its
 * own Input.
 */
#include <QtTest>

#include "mainwindow/WindowPlacement.h"

using namespace WindowPlacement;

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QRect>("stored");     // left, top, width, height as stored
        QTest::addColumn<bool>("startingUp");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mainHeight");   // available height of the main screen, below a 40-pixel bar
        QTest::addColumn<QRect>("second");     // a second screen, or none
        QTest::addColumn<QRect>("expected");

        const QRect none;
        // First run: top-left of the available area, default size from the main screen's height.
        QTest::newRow("first run") << QRect(0, 0, 0, 0) << true << 1 << 1040 << none << QRect(0, 40, 700, 867);
        // The expected heights are the available height over a divisor that changes with it,
        // rounded: 1040 / 1.2 gives 867, 1250 / 1.4 gives 893, 1400 / 1.6 gives 875 and 2120 / 1.8
        // gives 1178.
        QTest::newRow("height 2120") << QRect(0, 0, 0, 0) << true << 1 << 2120 << none << QRect(0, 40, 700, 1178);
        QTest::newRow("height 1400") << QRect(0, 0, 0, 0) << true << 1 << 1400 << none << QRect(0, 40, 700, 875);
        QTest::newRow("height 1250") << QRect(0, 0, 0, 0) << true << 1 << 1250 << none << QRect(0, 40, 700, 893);
        QTest::newRow("height 700") << QRect(0, 0, 0, 0) << true << 1 << 700 << none << QRect(0, 40, 700, 693);
        // The height would come out below the minimum of 600, and here the width drops too, from
        // 700 to 620.
        QTest::newRow("height 560: minimum size") << QRect(0, 0, 0, 0) << true << 1 << 560 << none << QRect(0, 40, 620, 600);
        // Stored sizes.
        QTest::newRow("width 619 is not usable") << QRect(100, 100, 619, 700) << true << 1 << 1040 << none << QRect(100, 100, 700, 867);
        QTest::newRow("height 520 is usable, raised to minimum") << QRect(100, 100, 800, 520) << true << 1 << 1040 << none << QRect(100, 100, 800, 600);
        // One unusable side rejects the whole stored size, so the good width of 800 is lost as
        // well. At 520 the height is below the minimum but still counts, and the width survives.
        QTest::newRow("height 499 is not usable") << QRect(100, 100, 800, 499) << true << 1 << 1040 << none << QRect(100, 100, 700, 867);
        // A side larger than the screen falls back to the minimum for that side alone, not to the
        // screen's own size: 1200 over 1040 gives 600, and the width stays 800.
        QTest::newRow("taller than the screen") << QRect(100, 100, 800, 1200) << true << 1 << 1040 << none << QRect(100, 100, 800, 600);
        QTest::newRow("wider than the screen") << QRect(100, 100, 2500, 700) << true << 1 << 1040 << none << QRect(100, 100, 620, 700);
        // Stagger.
        QTest::newRow("beside another window") << QRect(100, 100, 800, 700) << false << 2 << 1040 << none << QRect(125, 125, 800, 700);
        QTest::newRow("alone after start-up") << QRect(100, 100, 800, 700) << false << 1 << 1040 << none << QRect(100, 100, 800, 700);
        QTest::newRow("while starting up") << QRect(100, 100, 800, 700) << true << 3 << 1040 << none << QRect(100, 100, 800, 700);
        // Screens.
        // Left of or above every screen: pulled back to the main screen's usable edge, the size kept.
        QTest::newRow("left of every screen") << QRect(-3000, 100, 800, 700) << true << 1 << 1040 << none << QRect(0, 100, 800, 700);
        QTest::newRow("above every screen") << QRect(100, -900, 800, 700) << true << 1 << 1040 << none << QRect(100, 40, 800, 700);
        // The pull-back comes before the stagger: -500 and -500 become 0 and 40, then 25 is added
        // to both.
        QTest::newRow("left of and above, beside another") << QRect(-500, -500, 900, 650) << false << 2 << 1040 << none << QRect(25, 65, 900, 650);
        // Positions beyond the right and bottom edges are not pulled back. The created bounds are
        // taken whole, without the stored size and without a stagger, although a second window is
        // open.
        QTest::newRow("off every screen keeps the created bounds") << QRect(5000, 5000, 800, 700) << false << 2 << 1040 << none << QRect(10, 20, 620, 650);
        QTest::newRow("off every screen, unusable size") << QRect(5000, 5000, 0, 0) << false << 1 << 1040 << none << QRect(10, 20, 700, 867);
        // The height is judged by the screen the window is on: 900 would fit the main screen's
        // 1040 but not the 800 here.
        QTest::newRow("on a short second screen") << QRect(2000, 100, 800, 900) << true << 1 << 1040 << QRect(1920, 0, 1280, 800) << QRect(2000, 100, 800, 600);
        QTest::newRow("above the main screen's bar") << QRect(300, 10, 800, 700) << true << 1 << 1040 << none << QRect(300, 40, 800, 700);
    }
    void place()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, startingUp);
        QFETCH(int, count);
        QFETCH(int, mainHeight);
        QFETCH(QRect, second);
        QFETCH(QRect, expected);

        Input in;
        // Differs from the stored positions in the table, so a result at 10, 20 can only come from
        // the created bounds.
        in.created = QRect(10, 20, 620, 650);
        in.stored = {stored.x(), stored.y(), stored.width(), stored.height()};
        in.startingUp = startingUp;
        in.windowCount = count;
        in.minimum = QSize(620, 600);
        in.screens = {{QRect(0, 0, 1920, mainHeight + 40), QRect(0, 40, 1920, mainHeight)}};
        // A default QRect is null, which is how a row says that it has no second screen.
        if (!second.isNull())
            in.screens.append({second, second});

        // The slot is also called place and hides the function inside this class, so the call
        // needs its namespace.
        const Result r = WindowPlacement::place(in);
        QCOMPARE(r.bounds, expected);
        const Stored back{expected.x(), expected.y(), expected.width(), expected.height()};
        // What is handed back for storing must equal the bounds applied, stagger and corrections
        // included.
        QVERIFY(r.stored == back);
    }

    void staggerWalksFromWindowToWindow()
    {
        Input in;
        in.created = QRect(0, 0, 620, 650);
        in.stored = {100, 100, 800, 700};
        in.windowCount = 2;
        in.minimum = QSize(620, 600);
        in.screens = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}};
        for (int i = 1; i <= 3; ++i) {
            const Result r = WindowPlacement::place(in);
            QCOMPARE(r.bounds.topLeft(), QPoint(100 + 25 * i, 100 + 25 * i));
            // Without the stagger in the stored bounds the second pass would land on 125 again;
            // with it the corners go 125, 150, 175.
            in.stored = r.stored;
        }
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
