/*
 * Works out where a window goes when its stored bounds meet the present screens, using plain
 * values and no window. The main path takes the stored state and bounds, picks the monitor under
 * their centre, fits each axis to it, keeps the result inside that monitor and rescales if the
 * screen height has changed. The order matters, because the monitor must be chosen from the stored
 * bounds before fitting moves them. Nothing is shared between calls: bounds go in by value and
 * come back changed.
 */
#include "settings/formplacement.h"

#include <climits>

namespace formplacement {

namespace {

// Stored numbers come from a file anyone can edit: sums of them are made in 64
// bits, and a result always lies between two ints it was compared with.
using Wide = qint64;

// One axis of the fitting: the same rule serves the height and the width.
void fitAxis(int& position, int& size, int areaStart, int areaSize, bool savePos,
             std::optional<int> storedPosition, int minimum) {
    // A size of 5 becomes 90, not 10, and a minimum of 120 then raises it to 120. An unset QSize
    // gives a minimum of -1, which changes nothing.
    if (size < 10)
        size = 90;
    size = qMax(size, minimum);
    // Tested after the minimum, so the area wins over it. A window that fills the area starts at
    // its edge, whatever position was stored.
    if (size >= areaSize) {
        size = areaSize;
        position = areaStart;
        return;
    }
    if (savePos)
        position = qMax(areaStart, storedPosition.value_or(position));
    // Here size is below areaSize, so pulling back from the far edge cannot pass areaStart: 1800
    // with size 400 in 0 to 1920 becomes 1520.
    if (Wide(position) + size > Wide(areaStart) + areaSize)
        position = int(Wide(areaStart) + areaSize - size);
}

// Multiplies before dividing to keep the fraction: 300 saved at 720 becomes 300 * 1080 / 720 = 450
// at 1080. The caller must rule out a saved value of zero.
int scaled(int value, int now, int saved) {
    return int(qBound(Wide(INT_MIN), Wide(now) * value / saved, Wide(INT_MAX)));
}

// The far edges are exclusive, so x = 1920 belongs to the monitor starting there, not to one
// spanning 0 to 1919.
bool holds(const QRect& m, Wide x, Wide y) {
    return m.x() <= x && x < Wide(m.x()) + m.width() && m.y() <= y && y < Wide(m.y()) + m.height();
}

// Needs a non-empty list, which monitorOf checks, since the fallback index 0 must exist.
qsizetype monitorIndex(const Bounds& bounds, const QList<Monitor>& monitors) {
    const Wide cx = Wide(bounds.left) + bounds.width / 2;
    const Wide cy = Wide(bounds.top) + bounds.height / 2;
    qsizetype primary = -1;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (monitors.at(i).primary)
            primary = i;
        if (holds(monitors.at(i).bounds, cx, cy))
            return i;
    }
    return primary >= 0 ? primary : 0;
}

// Moves position so that [position, position + size) lies in [start, end), the
// start winning when it cannot.
int keepInside(int position, int size, Wide start, Wide end) {
    Wide p = position;
    // The end is handled first so that the start has the last word: size 1200 at 50 in 0 to 1080
    // goes to -120, then to 0.
    if (p + size > end)
        p = end - size;
    if (p < start)
        p = start;
    return int(qBound(Wide(INT_MIN), p, Wide(INT_MAX)));
}

} // namespace

Bounds fitToScreen(Bounds bounds, QSize screen, bool savePos, std::optional<int> storedTop,
                   std::optional<int> storedLeft) {
    return fitToArea(bounds, QRect(QPoint(0, 0), screen), savePos, storedTop, storedLeft);
}

Bounds fitToArea(Bounds bounds, const QRect& area, bool savePos, std::optional<int> storedTop,
                 std::optional<int> storedLeft, QSize minimum) {
    fitAxis(bounds.top, bounds.height, area.y(), area.height(), savePos, storedTop, minimum.height());
    fitAxis(bounds.left, bounds.width, area.x(), area.width(), savePos, storedLeft, minimum.width());
    return bounds;
}

std::optional<QRect> monitorOf(const Bounds& bounds, const QList<Monitor>& monitors) {
    if (monitors.isEmpty())
        return std::nullopt;
    return monitors.at(monitorIndex(bounds, monitors)).bounds;
}

Bounds keepOnMonitor(Bounds bounds, const QList<Monitor>& monitors) {
    const std::optional<QRect> monitor = monitorOf(bounds, monitors);
    if (!monitor)
        return bounds;
    const QRect& m = *monitor;
    bounds.top = keepInside(bounds.top, bounds.height, m.y(), Wide(m.y()) + m.height());
    bounds.left = keepInside(bounds.left, bounds.width, m.x(), Wide(m.x()) + m.width());
    return bounds;
}

Bounds rescaleToScreen(Bounds bounds, QSize screen, QSize savedScreen) {
    if (savedScreen.width() <= 0 || savedScreen.height() <= 0)
        return bounds;
    bounds.width = scaled(bounds.width, screen.width(), savedScreen.width());
    bounds.height = scaled(bounds.height, screen.height(), savedScreen.height());
    bounds.top = scaled(bounds.top, screen.height(), savedScreen.height());
    bounds.left = scaled(bounds.left, screen.width(), savedScreen.width());
    return bounds;
}

Bounds moveOntoMonitor(Bounds bounds, const QRect& monitor) {
    const int bottom = monitor.y() + monitor.height();
    const int right = monitor.x() + monitor.width();
    // Shrinking comes before moving; otherwise aligning the bottom edge could push the top above
    // the monitor.
    if (monitor.height() < bounds.height)
        bounds.height = monitor.height();
    if (bounds.top < monitor.y())
        bounds.top = monitor.y();
    if (bounds.top + bounds.height > bottom)
        bounds.top = bottom - bounds.height;
    if (monitor.width() < bounds.width)
        bounds.width = monitor.width();
    if (bounds.left < monitor.x())
        bounds.left = monitor.x();
    if (bounds.left + bounds.width > right)
        bounds.left = right - bounds.width;
    return bounds;
}

Placement restoredPlacement(const Situation& situation, const StoredPlacement& stored) {
    // A missing saved size counts as today's, so it causes no rescaling.
    const QSize savedScreen(stored.screenWidth.value_or(situation.screen.width()),
                            stored.screenHeight.value_or(situation.screen.height()));

    if (!situation.savePos && !situation.saveSize) {
        return Placement{std::nullopt,
                         fitToScreen(situation.current, situation.screen, false, std::nullopt, std::nullopt)};
    }

    const int code = stored.windowState.value_or(0);
    // Maximized returns no bounds, leaving the normal placement to the system; any code other than
    // 0 and 1 counts as minimized.
    if (code == 1)
        return Placement{WindowState::Maximized, std::nullopt};
    const WindowState state = code == 0 ? WindowState::Normal : WindowState::Minimized;

    Bounds bounds = situation.current;
    bounds.top = stored.top.value_or(bounds.top);
    bounds.left = stored.left.value_or(bounds.left);
    if (situation.resizable && situation.saveSize) {
        bounds.width = stored.width.value_or(bounds.width);
        bounds.height = stored.height.value_or(bounds.height);
    }
    const QRect area = monitorOf(bounds, situation.monitors).value_or(QRect(QPoint(0, 0), situation.screen));
    bounds = fitToArea(bounds, area, situation.savePos, stored.top, stored.left, situation.minimum);
    bounds = keepOnMonitor(bounds, situation.monitors);
    // Only a changed height triggers rescaling, but both axes are then scaled, each by its own
    // ratio.
    if (situation.screen.height() != savedScreen.height())
        bounds = rescaleToScreen(bounds, situation.screen, savedScreen);
    return Placement{state, bounds};
}

int windowStateCode(Qt::WindowStates states) {
    // Tested first because Qt's states are flags that can be combined: a minimized window that is
    // also maximized gives 2.
    if (states & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return 2;
    if (states & Qt::WindowMaximized)
        return 1;
    return 0;
}

} // namespace formplacement
