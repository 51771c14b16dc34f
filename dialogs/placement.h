#pragma once

#include <QRect>
#include <QSize>

// Where a window of the given outer size goes to be centred on another window's outer rectangle.
// Halves are rounded toward zero, so a window one pixel narrower than its anchor sits flush left.
QRect CentredOn(const QSize& windowSize, const QRect& anchor);

// Moves a window's outer rectangle inside a monitor's work area, testing bottom, top, right then
// left: on a screen too small for it the top-left corner stays visible.
QRect KeptInsideWorkArea(const QRect& window, const QRect& workArea);
