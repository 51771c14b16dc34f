#include "settings/formplacement.h"

namespace formplacement {

namespace {

// One axis of fitToScreen: the same rule serves the height and the width.
void fitAxis(int& position, int& size, int screenSize, bool savePos, std::optional<int> storedPosition) {
    if (size < 10)
        size = 90;
    if (size >= screenSize) {
        size = screenSize;
        position = 0;
        return;
    }
    if (savePos)
        position = qMax(0, storedPosition.value_or(position));
    if (position + size > screenSize)
        position = screenSize - size;
}

int scaled(int value, int now, int saved) {
    return int(qint64(now) * value / saved);
}

} // namespace

Bounds fitToScreen(Bounds bounds, QSize screen, bool savePos, std::optional<int> storedTop,
                   std::optional<int> storedLeft) {
    fitAxis(bounds.top, bounds.height, screen.height(), savePos, storedTop);
    fitAxis(bounds.left, bounds.width, screen.width(), savePos, storedLeft);
    return bounds;
}

Bounds keepOnMonitor(Bounds bounds, const QList<Monitor>& monitors) {
    if (monitors.isEmpty())
        return bounds;
    const int cx = bounds.left + bounds.width / 2;
    const int cy = bounds.top + bounds.height / 2;
    qsizetype chosen = -1;
    qsizetype primary = -1;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (monitors.at(i).primary)
            primary = i;
        const QRect& m = monitors.at(i).bounds;
        if (m.x() <= cx && cx < m.x() + m.width() && m.y() <= cy && cy < m.y() + m.height()) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        chosen = primary >= 0 ? primary : 0;

    const QRect& m = monitors.at(chosen).bounds;
    const int bottom = m.y() + m.height();
    const int right = m.x() + m.width();
    if (bounds.top + bounds.height > bottom)
        bounds.top = bottom - bounds.height;
    if (bounds.top < m.y())
        bounds.top = m.y();
    if (bounds.left + bounds.width > right)
        bounds.left = right - bounds.width;
    if (bounds.left < m.x())
        bounds.left = m.x();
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
    const QSize savedScreen(stored.screenWidth.value_or(situation.screen.width()),
                            stored.screenHeight.value_or(situation.screen.height()));

    if (!situation.savePos && !situation.saveSize) {
        return Placement{std::nullopt,
                         fitToScreen(situation.current, situation.screen, false, std::nullopt, std::nullopt)};
    }

    const int code = stored.windowState.value_or(0);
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
    bounds = fitToScreen(bounds, situation.screen, situation.savePos, stored.top, stored.left);
    bounds = keepOnMonitor(bounds, situation.monitors);
    if (situation.screen.height() != savedScreen.height())
        bounds = rescaleToScreen(bounds, situation.screen, savedScreen);
    return Placement{state, bounds};
}

int windowStateCode(Qt::WindowStates states) {
    if (states & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return 2;
    if (states & Qt::WindowMaximized)
        return 1;
    return 0;
}

} // namespace formplacement
