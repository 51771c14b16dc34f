#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <Qt>

#include <optional>

// The rules that bring a stored window placement back on the screens of today,
// kept apart from any window so that they can be checked case by case.
namespace formplacement {

// A window's outer position and its size, as the settings file keeps them.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Bounds&) const = default;
    QRect toRect() const { return QRect(left, top, width, height); }
    static Bounds fromRect(const QRect& r) { return Bounds{r.x(), r.y(), r.width(), r.height()}; }
};

struct Monitor {
    QRect bounds; // the whole monitor, not its work area
    bool primary = false;
};

// What the form section holds; nothing for a key that is absent or not a number.
struct StoredPlacement {
    std::optional<int> screenHeight;
    std::optional<int> screenWidth;
    std::optional<int> windowState;
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> width;
    std::optional<int> height;
};

enum class WindowState { Normal, Maximized, Minimized };

struct Situation {
    Bounds current; // the window's designed (or present) bounds
    QSize screen;   // the primary screen's size now
    QList<Monitor> monitors;
    bool savePos = false;
    bool saveSize = false;
    bool resizable = true;
    QSize minimum; // the window's own minimum size: a smaller stored size cannot be shown
};

struct Placement {
    std::optional<WindowState> state; // nothing: leave the state as it is
    std::optional<Bounds> bounds;     // nothing: let the system place the window
};

// Everything that restoring a form's placement decides, in the documented order:
// state, stored bounds, fitting to the screen, the monitor check, the rescaling.
// Stored bounds are fitted to the monitor they lie on (the primary one when that
// monitor is gone), so that a window closed on a second monitor comes back there.
// Stored numbers of any size are safe: the arithmetic is done in 64 bits.
Placement restoredPlacement(const Situation& situation, const StoredPlacement& stored);

// A window no smaller than 10 pixels and no larger than the screen; with savePos
// the stored position (raised to 0) is taken again before it is kept inside.
Bounds fitToScreen(Bounds bounds, QSize screen, bool savePos, std::optional<int> storedTop,
                   std::optional<int> storedLeft);

// The same rule inside a monitor's area, with the window's minimum size applied
// after the 10-pixel rule so that the window the user gets is the one fitted.
Bounds fitToArea(Bounds bounds, const QRect& area, bool savePos, std::optional<int> storedTop,
                 std::optional<int> storedLeft, QSize minimum = QSize());

// The monitor whose bounds hold the centre of bounds; else the last one flagged
// primary, else monitor 0. Nothing when there is no monitor.
std::optional<QRect> monitorOf(const Bounds& bounds, const QList<Monitor>& monitors);

// Moves a window whose centre lies on no monitor back onto the primary one
// (monitor 0 when none is flagged), and inside the monitor it belongs to.
Bounds keepOnMonitor(Bounds bounds, const QList<Monitor>& monitors);

// Scales a placement saved on a screen of another height. A saved size of zero
// or less cannot be scaled from and leaves the bounds as they are.
Bounds rescaleToScreen(Bounds bounds, QSize screen, QSize savedScreen);

// Keeps a secondary window on the monitor of its main window.
Bounds moveOntoMonitor(Bounds bounds, const QRect& monitor);

// 0 normal, 1 maximized, 2 minimized or full screen.
int windowStateCode(Qt::WindowStates states);

} // namespace formplacement
