/*
 * Checks the arithmetic that centres a window on its owner and then moves it inside a work area.
 * The slot passes the result of CentredOn to KeptInsideWorkArea, then compares the top left corner
 * with the row and makes sure the size is unchanged. Only rectangles are computed, so no
 * application object is needed.
 */
#include "dialogs/placement.h"

#include <QTest>

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    // A window 400 x 200 centred on its owner, then kept inside a 1280 x 1000 work area that starts
    // below a 24-pixel panel, or inside the screen given by the row.
    void centredThenKeptInside_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QPoint>("expected");

        const QRect area(0, 24, 1280, 1000);
        // 340 + (600 - 400) / 2 = 440 and 300 + (400 - 200) / 2 = 400; no edge is reached.
        QTest::newRow("owner in the middle") << QRect(340, 300, 600, 400) << area << QPoint(440, 400);
        QTest::newRow("halves rounded toward zero") << QRect(100, 100, 601, 401) << area << QPoint(200, 200);
        // (397 - 400) / 2 is -1.5 and must become -1, giving 99; rounding down would give 98.
        QTest::newRow("negative halves toward zero") << QRect(100, 100, 397, 197) << area << QPoint(99, 99);
        QTest::newRow("owner near the left edge") << QRect(-300, 300, 600, 400) << area << QPoint(0, 400);
        QTest::newRow("owner near the right edge") << QRect(1000, 300, 600, 400) << area << QPoint(880, 400);
        QTest::newRow("owner near the top edge") << QRect(340, -200, 600, 300) << area << QPoint(440, 24);
        // Centring gives 900 + 50 = 950, but the lowest top that fits is 24 + 1000 - 200 = 824.
        QTest::newRow("owner near the bottom edge") << QRect(340, 900, 600, 300) << area << QPoint(440, 824);
        QTest::newRow("owner off the bottom right corner")
            << QRect(1200, 980, 600, 400) << area << QPoint(880, 824);
        QTest::newRow("exactly fits at the bottom right")
            << QRect(880, 824, 400, 200) << area << QPoint(880, 824);
        QTest::newRow("second monitor on the right")
            << QRect(1500, 100, 300, 100) << QRect(1280, 0, 1920, 1080) << QPoint(1450, 50);
        QTest::newRow("second monitor, owner past its left edge")
            << QRect(1100, 100, 300, 100) << QRect(1280, 0, 1920, 1080) << QPoint(1280, 50);
        // The left and top limits win over the right and bottom ones, which would put the left
        // edge at 320 - 400 = -80.
        QTest::newRow("screen too small keeps the top left corner visible")
            << QRect(0, 0, 300, 150) << QRect(0, 0, 320, 180) << QPoint(0, 0);
        QTest::newRow("screen too small, owner far down right")
            << QRect(2000, 2000, 300, 150) << QRect(10, 20, 320, 180) << QPoint(10, 20);
    }
    void centredThenKeptInside() {
        QFETCH(QRect, owner);
        QFETCH(QRect, workArea);
        QFETCH(QPoint, expected);
        const QRect placed = KeptInsideWorkArea(CentredOn(QSize(400, 200), owner), workArea);
        QCOMPARE(placed.topLeft(), expected);
        QCOMPARE(placed.size(), QSize(400, 200));
    }
};

QTEST_APPLESS_MAIN(TestPlacement)
#include "test_placement.moc"
