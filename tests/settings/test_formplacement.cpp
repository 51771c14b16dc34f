/*
 * Checks the arithmetic that turns a stored window placement and the present situation (screen,
 * monitors, what may be restored) into a state and a rectangle, without opening a window. A _data
 * slot fills a table of named rows, and the slot of the same name then runs once per row, fetching
 * its columns and comparing. Rectangles are compared as QRect, a null one standing for no bounds.
 * Many expected numbers rest on the designed window and the 1920 x 1080 screen declared first, so
 * changing either constant shifts those rows.
 */
#include "settings/formplacement.h"

#include <QTest>

#include <limits>

using namespace formplacement;

// Test columns travel in QVariant, so these types are declared to the metatype system, at global
// scope and ahead of the first addColumn or QFETCH.
Q_DECLARE_METATYPE(formplacement::StoredPlacement)
Q_DECLARE_METATYPE(formplacement::Situation)
Q_DECLARE_METATYPE(QList<formplacement::Monitor>)

namespace {

// The main window as designed: left 390, top 186, 650 x 488.
const Bounds designed{390, 186, 650, 488};
const QSize fullHd(1920, 1080);
const Monitor primaryFullHd{QRect(0, 0, 1920, 1080), true};

Situation mainWindow(QSize screen = fullHd, QList<Monitor> monitors = {primaryFullHd}) {
    return Situation{designed, screen, monitors, true, true, true, QSize()};
}

// Takes top before left, the reverse of QRect: stored(0, 100, 200, 600, 500) means QRect(200, 100,
// 600, 500). Unless a row passes another savedScreen, it equals the screen of mainWindow() and
// nothing is rescaled.
StoredPlacement stored(int state, std::optional<int> top, std::optional<int> left, std::optional<int> width,
                       std::optional<int> height, QSize savedScreen = fullHd) {
    return StoredPlacement{savedScreen.height(), savedScreen.width(), state, top, left, width, height};
}

// -1: the state is left as it is.
int stateCode(const std::optional<WindowState>& state) {
    return state ? int(*state) : -1;
}

} // namespace

class TestFormPlacement : public QObject {
    Q_OBJECT

private slots:
    void restoredPlacement_data() {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<StoredPlacement>("stored");
        QTest::addColumn<int>("state");
        QTest::addColumn<QRect>("bounds"); // null: the system places the window

        const int normal = int(WindowState::Normal);
        const int maximized = int(WindowState::Maximized);
        const int minimized = int(WindowState::Minimized);

        // An empty StoredPlacement stands for a first run. Centring 650 x 488 on this screen would
        // give 635, 296; the designed 390, 186 is expected instead.
        QTest::newRow("first run: designed position, not centred")
            << mainWindow() << StoredPlacement{} << normal << designed.toRect();
        QTest::newRow("stored normal placement")
            << mainWindow() << stored(0, 100, 200, 600, 500) << normal << QRect(200, 100, 600, 500);
        QTest::newRow("maximized: nothing else read")
            << mainWindow() << stored(1, 100, 200, 600, 500) << maximized << QRect();
        QTest::newRow("minimized keeps its normal bounds")
            << mainWindow() << stored(2, 100, 200, 600, 500) << minimized << QRect(200, 100, 600, 500);
        // Codes outside the known range are accepted, not rejected: 7 and, below, -1 both end as
        // minimized, with the stored bounds still applied.
        QTest::newRow("unknown state is minimized")
            << mainWindow() << stored(7, 100, 200, 600, 500) << minimized << QRect(200, 100, 600, 500);
        QTest::newRow("negative state is minimized")
            << mainWindow() << stored(-1, 100, 200, 600, 500) << minimized << QRect(200, 100, 600, 500);
        QTest::newRow("5-pixel width becomes 90")
            << mainWindow() << stored(0, 100, 200, 5, 500) << normal << QRect(200, 100, 90, 500);
        QTest::newRow("9-pixel height becomes 90")
            << mainWindow() << stored(0, 100, 200, 600, 9) << normal << QRect(200, 100, 600, 90);
        QTest::newRow("taller and wider than the screen")
            << mainWindow() << stored(0, 100, 200, 2500, 2000) << normal << QRect(0, 0, 1920, 1080);
        QTest::newRow("negative position raised to 0")
            << mainWindow() << stored(0, -40, -300, 600, 500) << normal << QRect(0, 0, 600, 500);
        // Moved just far enough to fit, with the size untouched: 1920 - 600 = 1320 and 1080 - 500
        // = 580.
        QTest::newRow("past the bottom right corner")
            << mainWindow() << stored(0, 900, 1800, 600, 500) << normal << QRect(1320, 580, 600, 500);
        QTest::newRow("monitor no longer connected")
            << mainWindow() << stored(0, 200, 2500, 600, 400, QSize(1920, 1080)) << normal
            << QRect(1320, 200, 600, 400);
        // Position and size are scaled by new over saved screen, axis by axis, and fractions are
        // dropped: 100 * 1200 / 1080 = 111.1 gives 111, and 500 gives 555.6, hence 555. The width
        // is the same, so left and width keep their values.
        QTest::newRow("screen height changed: rescaled")
            << mainWindow(QSize(1920, 1200), {Monitor{QRect(0, 0, 1920, 1200), true}})
            << stored(0, 100, 200, 600, 500) << normal << QRect(200, 111, 600, 555);
        QTest::newRow("screen height changed with the width")
            << mainWindow(QSize(1280, 1024), {Monitor{QRect(0, 0, 1280, 1024), true}})
            << stored(0, 100, 200, 600, 500) << normal << QRect(133, 94, 400, 474);
        // A changed height is what triggers rescaling: saved on a 1280 wide screen and shown on a
        // 1920 one, the numbers are used as stored.
        QTest::newRow("only the width changed: not rescaled")
            << mainWindow() << stored(0, 100, 200, 600, 500, QSize(1280, 1080)) << normal
            << QRect(200, 100, 600, 500);
        // The saved screen size is the divisor when rescaling, so zero or a negative value has to
        // switch it off.
        QTest::newRow("stored screen size 0: not rescaled")
            << mainWindow() << stored(0, 100, 200, 600, 500, QSize(0, 0)) << normal
            << QRect(200, 100, 600, 500);
        QTest::newRow("stored screen size negative: not rescaled")
            << mainWindow() << stored(0, 100, 200, 600, 500, QSize(-5, -5)) << normal
            << QRect(200, 100, 600, 500);

        Situation fixedSize = mainWindow();
        fixedSize.resizable = false;
        QTest::newRow("fixed-size window keeps its size")
            << fixedSize << stored(0, 100, 200, 600, 500) << normal << QRect(200, 100, 650, 488);

        Situation positionOnly = mainWindow();
        positionOnly.saveSize = false;
        QTest::newRow("position only")
            << positionOnly << stored(0, 100, 200, 600, 500) << normal << QRect(200, 100, 650, 488);

        // The result is not the designed 390, 186, so the stored position still counts with
        // savePos off. Its centre, 0, 210, is on the primary monitor, which pulls the window to 0,
        // 0.
        Situation sizeOnly = mainWindow();
        sizeOnly.savePos = false;
        QTest::newRow("size only: negative position left to the monitor check")
            << sizeOnly << stored(0, -40, -300, 600, 500) << normal << QRect(0, 0, 600, 500);

        // Numbers anyone can type into the file: no overflow, the window comes back
        // onto the primary monitor.
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        // Here top + height exceeds the int range. The expected 1080 - 500 = 580 is the same as
        // for a window that is merely too low.
        QTest::newRow("top near the integer limit")
            << mainWindow() << stored(0, top - 40, 200, 600, 500) << normal << QRect(200, 580, 600, 500);
        QTest::newRow("left at the integer limit")
            << mainWindow() << stored(0, 100, top, 600, 500) << normal << QRect(1320, 100, 600, 500);
        QTest::newRow("position at the negative limit")
            << mainWindow() << stored(0, bottom, bottom, 600, 500) << normal << QRect(0, 0, 600, 500);
        QTest::newRow("everything at the integer limit")
            << mainWindow() << stored(0, top, top, top, top) << normal << QRect(0, 0, 1920, 1080);

        // The window cannot be smaller than its minimum: it is fitted at that size.
        Situation minimum500 = mainWindow();
        // The minimum has to apply before the window is moved. Fitted as 90 x 90, a window at
        // 1800, 900 would stay there, and growing to 500 x 400 afterwards would push it off the
        // screen. Expected: 1920 - 500 = 1420 and 1080 - 400 = 680.
        minimum500.minimum = QSize(500, 400);
        QTest::newRow("size below the minimum, near the bottom right")
            << minimum500 << stored(0, 900, 1800, 5, 5) << normal << QRect(1420, 680, 500, 400);
        QTest::newRow("size below the minimum, inside")
            << minimum500 << stored(0, 100, 200, 300, 200) << normal << QRect(200, 100, 500, 400);
        Situation hugeMinimum = mainWindow();
        hugeMinimum.minimum = QSize(2500, 1200);
        QTest::newRow("minimum larger than the screen")
            << hugeMinimum << stored(0, 100, 200, 600, 500) << normal << QRect(0, 0, 1920, 1080);

        // A window closed on a second monitor comes back on it.
        const Monitor right{QRect(1920, 0, 1280, 1024), false};
        // Lies at negative x, where a negative left is a real place: it may not be raised to 0
        // while this monitor is connected.
        const Monitor left{QRect(-1280, 0, 1280, 1024), false};
        QTest::newRow("on the second monitor")
            << mainWindow(fullHd, {primaryFullHd, right}) << stored(0, 100, 2200, 600, 500) << normal
            << QRect(2200, 100, 600, 500);
        QTest::newRow("on the second monitor, past its bottom right")
            << mainWindow(fullHd, {primaryFullHd, right}) << stored(0, 700, 2800, 600, 500) << normal
            << QRect(2600, 524, 600, 500);
        QTest::newRow("larger than the second monitor")
            << mainWindow(fullHd, {primaryFullHd, right}) << stored(0, 0, 2000, 1500, 1100) << normal
            << QRect(1920, 0, 1280, 1024);
        QTest::newRow("on a second monitor left of the primary")
            << mainWindow(fullHd, {primaryFullHd, left}) << stored(0, 100, -1000, 600, 500) << normal
            << QRect(-1000, 100, 600, 500);
        QTest::newRow("second monitor gone: the primary one")
            << mainWindow(fullHd, {primaryFullHd}) << stored(0, 100, -1000, 600, 500) << normal
            << QRect(0, 100, 600, 500);
        // The window starts on the primary monitor, but its centre, 1900 + 350 = 2250, falls into
        // the gap between 1920 and 2500. The primary takes it, at 1920 - 700 = 1220.
        QTest::newRow("between the monitors: the primary one")
            << mainWindow(fullHd, {primaryFullHd, Monitor{QRect(2500, 0, 1280, 1024), false}})
            << stored(0, 100, 1900, 700, 500) << normal << QRect(1220, 100, 700, 500);

        Situation nothingKept = mainWindow();
        nothingKept.savePos = false;
        nothingKept.saveSize = false;
        // With neither position nor size kept, the current bounds are the input: height 5 becomes
        // 90, left becomes 1920 - 650 = 1270, and top 900 stays, since 990 is within 1080. The
        // stored state 1 is ignored too, hence -1.
        nothingKept.current = Bounds{1700, 900, 650, 5};
        QTest::newRow("nothing kept: only fitted, state untouched")
            << nothingKept << stored(1, 100, 200, 600, 500) << -1 << QRect(1270, 900, 650, 90);
    }
    void restoredPlacement() {
        QFETCH(Situation, situation);
        QFETCH(StoredPlacement, stored);
        QFETCH(int, state);
        QFETCH(QRect, bounds);
        // Qualified because inside the class the plain name means this slot and not the function
        // under test; the other checks do the same.
        const Placement placement = formplacement::restoredPlacement(situation, stored);
        QCOMPARE(stateCode(placement.state), state);
        QCOMPARE(placement.bounds ? placement.bounds->toRect() : QRect(), bounds);
    }

    // The monitor that holds the window's centre takes it. The position may change but the size
    // does not, unlike in moveOntoMonitor below.
    void keepOnMonitor_data() {
        QTest::addColumn<QList<Monitor>>("monitors");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("expected");

        const Monitor left{QRect(0, 0, 1280, 1024), false};
        const Monitor right{QRect(1280, 0, 1920, 1080), true};
        QTest::newRow("centre on the second monitor: kept there")
            << QList<Monitor>{left, right} << QRect(1500, 100, 600, 400) << QRect(1500, 100, 600, 400);
        QTest::newRow("centre on a monitor, edge outside it")
            << QList<Monitor>{left, right} << QRect(900, 800, 600, 400) << QRect(680, 624, 600, 400);
        QTest::newRow("centre on no monitor: the primary one")
            << QList<Monitor>{left, right} << QRect(3300, 100, 600, 400) << QRect(2600, 100, 600, 400);
        QTest::newRow("no primary flagged: monitor 0")
            << QList<Monitor>{left, Monitor{right.bounds, false}} << QRect(-900, 100, 600, 400)
            << QRect(0, 100, 600, 400);
        QTest::newRow("two flagged: the last one")
            << QList<Monitor>{Monitor{left.bounds, true}, right} << QRect(100, 2000, 600, 400)
            << QRect(1280, 680, 600, 400);
        // The centre's x is 980 + 300 = 1280, one past the left monitor's last column 1279, so the
        // window belongs to the right monitor.
        QTest::newRow("right and bottom edges are outside")
            << QList<Monitor>{left, right} << QRect(980, 100, 600, 400) << QRect(1280, 100, 600, 400);
        // Aligning the bottom edge would put the top at 1024 - 1200 = -176, title bar out of
        // reach; with top 0 the overhang is at the bottom.
        QTest::newRow("taller than the monitor: top edge wins")
            << QList<Monitor>{left} << QRect(100, 100, 600, 1200) << QRect(100, 0, 600, 1200);
        QTest::newRow("no monitor at all")
            << QList<Monitor>{} << QRect(-500, -500, 600, 400) << QRect(-500, -500, 600, 400);
    }
    void keepOnMonitor() {
        QFETCH(QList<Monitor>, monitors);
        QFETCH(QRect, bounds);
        QFETCH(QRect, expected);
        QCOMPARE(formplacement::keepOnMonitor(Bounds::fromRect(bounds), monitors).toRect(), expected);
    }

    void moveOntoMonitor_data() {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside stays")
            << QRect(1920, 0, 1280, 1024) << QRect(2000, 100, 400, 300) << QRect(2000, 100, 400, 300);
        QTest::newRow("on another monitor")
            << QRect(1920, 0, 1280, 1024) << QRect(100, 100, 400, 300) << QRect(1920, 100, 400, 300);
        // Here the size is cut to the monitor, where keepOnMonitor would leave 3000 x 2000.
        QTest::newRow("larger than the monitor")
            << QRect(1920, 0, 1280, 1024) << QRect(0, -50, 3000, 2000) << QRect(1920, 0, 1280, 1024);
        QTest::newRow("past the bottom right")
            << QRect(0, 0, 1920, 1080) << QRect(1800, 1000, 400, 300) << QRect(1520, 780, 400, 300);
    }
    void moveOntoMonitor() {
        QFETCH(QRect, monitor);
        QFETCH(QRect, bounds);
        QFETCH(QRect, expected);
        QCOMPARE(formplacement::moveOntoMonitor(Bounds::fromRect(bounds), monitor).toRect(), expected);
    }

    void windowStateCode_data() {
        QTest::addColumn<int>("states");
        QTest::addColumn<int>("code");
        QTest::newRow("normal") << int(Qt::WindowNoState) << 0;
        QTest::newRow("active normal") << int(Qt::WindowActive) << 0;
        QTest::newRow("maximized") << int(Qt::WindowMaximized) << 1;
        QTest::newRow("minimized") << int(Qt::WindowMinimized) << 2;
        // Both flags are set on such a window, so minimized has to be tested ahead of maximized.
        QTest::newRow("minimized from maximized") << int(Qt::WindowMinimized | Qt::WindowMaximized) << 2;
        // Full screen has no code of its own and shares 2, the state that unknown codes are read
        // back as.
        QTest::newRow("full screen") << int(Qt::WindowFullScreen) << 2;
    }
    void windowStateCode() {
        QFETCH(int, states);
        QFETCH(int, code);
        QCOMPARE(formplacement::windowStateCode(Qt::WindowStates(states)), code);
    }
};

// Runs on a QCoreApplication and so needs no display: rectangles and flags are handled, no
// widgets.
QTEST_GUILESS_MAIN(TestFormPlacement)
#include "test_formplacement.moc"
