/*
 * Feeds ProgressPlacement plain rectangles and compares the top left points it answers, so no
 * progress window has to be opened. Each data function fills a table that the slot of the same
 * name runs through row by row. One table covers choosing a spot for a new frame among those
 * already shown, the other moving an existing frame back inside a changed area.
 */
#include <QtTest>

#include "ui/ProgressPlacement.h"

// The progress windows of works shown at once: each wholly inside the available area, none over another.
class TestProgressPlacement : public QObject {
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QList<QRect>>("shown");
        QTest::addColumn<QRect>("available");
        // The point asked for when no other frame is shown. Rows with shown frames pass a default
        // QPoint, and their expected points follow from those frames instead.
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QPoint>("expected");

        const QSize f(404, 88); // a frame as a window manager draws it
        const QRect screen(0, 24, 1280, 1000); // under a 24-pixel bar
        // QRect counts its right and bottom edges inclusively, so frames 88 pixels apart in y
        // touch without sharing a pixel.
        const auto at = [&f](int x, int y) { return QRect(QPoint(x, y), f); };
        QTest::newRow("alone, where it asks") << QList<QRect>{} << screen << QPoint(300, 400) << QPoint(300, 400);
        // The area ends at 24 + 1000 = 1024, so the lowest top that fits is 1024 - 88 = 936.
        QTest::newRow("alone, asked below the bottom") << QList<QRect>{} << screen << QPoint(300, 980) << QPoint(300, 936);
        QTest::newRow("alone, asked left of and above") << QList<QRect>{} << screen << QPoint(-50, 0) << QPoint(0, 24);
        QTest::newRow("under the lowest") << QList<QRect>{at(300, 400), at(300, 488)} << screen << QPoint() << QPoint(300, 576);
        // The frame at 936 already reaches 1024, so the next goes above it at 936 - 88 = 848.
        QTest::newRow("the lowest at the bottom: above the highest")
            << QList<QRect>{at(300, 936)} << screen << QPoint() << QPoint(300, 848);
        QTest::newRow("stacked upward") << QList<QRect>{at(300, 936), at(300, 848)} << screen << QPoint() << QPoint(300, 760);
        // Eleven frames from 24 end at 24 + 11 * 88 = 992. The 32 pixels left are too few for
        // another, so a new column starts at 300 + 404 = 704.
        QTest::newRow("a column from top to bottom: beside")
            << QList<QRect>{at(300, 24), at(300, 112), at(300, 200), at(300, 288), at(300, 376), at(300, 464), at(300, 552),
                            at(300, 640), at(300, 728), at(300, 816), at(300, 904)}
            << screen << QPoint() << QPoint(704, 24);
        // 876 + 404 = 1280 is the right edge, so the new column goes to 876 - 404 = 472.
        QTest::newRow("a short screen, the column at its right edge: left of it")
            << QList<QRect>{at(876, 24), at(876, 112)} << QRect(0, 24, 1280, 176) << QPoint() << QPoint(472, 24);
        // Four frames fill 808 by 176 exactly. Below the lowest would be y 176, which is pulled
        // back to 88: staying inside wins over not overlapping.
        QTest::newRow("no room left: under the lowest, inside")
            << QList<QRect>{at(0, 0), at(404, 0), at(0, 88), at(404, 88)} << QRect(0, 0, 808, 176) << QPoint()
            << QPoint(0, 88);
        QTest::newRow("a screen smaller than the frame: its top left")
            << QList<QRect>{} << QRect(10, 20, 300, 60) << QPoint(100, 100) << QPoint(10, 20);
        QTest::newRow("on a second screen right of the first")
            << QList<QRect>{at(1500, 960)} << QRect(1280, 0, 1920, 1080) << QPoint() << QPoint(1500, 872);
    }
    void place()
    {
        QFETCH(QList<QRect>, shown);
        QFETCH(QRect, available);
        QFETCH(QPoint, first);
        QFETCH(QPoint, expected);
        const QSize frame(404, 88);
        const QPoint placed = ProgressPlacement::place(frame, shown, available, first);
        QCOMPARE(placed, expected);
        // A frame larger than the area cannot be contained, so that row is checked by its expected
        // point alone.
        if (frame.width() <= available.width() && frame.height() <= available.height())
            QVERIFY(available.contains(QRect(placed, frame)));
    }

    // A screen that changes (made smaller, a bar added, a screen gone) has its windows moved back in.
    void inside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("inside stays") << QRect(100, 100, 404, 88) << QRect(0, 0, 1280, 1024) << QPoint(100, 100);
        // 768 - 88 = 680 here, and 1024 - 404 = 620 in the next row; the other coordinate must
        // stay as it was.
        QTest::newRow("the screen made shorter") << QRect(100, 900, 404, 88) << QRect(0, 0, 1280, 768) << QPoint(100, 680);
        QTest::newRow("the screen made narrower") << QRect(1000, 100, 404, 88) << QRect(0, 0, 1024, 768) << QPoint(620, 100);
        QTest::newRow("a bar at the top") << QRect(100, 0, 404, 88) << QRect(0, 30, 1280, 994) << QPoint(100, 30);
        QTest::newRow("a bar at the left") << QRect(0, 500, 404, 88) << QRect(64, 0, 1216, 1024) << QPoint(64, 500);
    }
    void inside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(ProgressPlacement::inside(frame, available), expected);
    }
};

QTEST_MAIN(TestProgressPlacement)
#include "tst_progressplacement.moc"
