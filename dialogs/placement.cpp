/*
 * Computes window positions as plain rectangles: one function centres a size on an anchor, the
 * other shifts a window into a work area without resizing it.
 */
#include "dialogs/placement.h"

QRect CentredOn(const QSize& windowSize, const QRect& anchor) {
    // Negative offsets are fine: 300 wide on an anchor 100 wide at 50 gives -50.
    const int left = anchor.left() + (anchor.width() - windowSize.width()) / 2;
    const int top = anchor.top() + (anchor.height() - windowSize.height()) / 2;
    return QRect(QPoint(left, top), windowSize);
}

QRect KeptInsideWorkArea(const QRect& window, const QRect& workArea) {
    // Edges as positions past the last pixel, to avoid QRect's off-by-one right() and bottom().
    const int areaRight = workArea.left() + workArea.width();
    const int areaBottom = workArea.top() + workArea.height();
    QRect placed = window;
    if (placed.top() + placed.height() > areaBottom)
        placed.moveTop(areaBottom - placed.height());
    // Tested after the bottom edge so that a window too tall for the area keeps its top visible.
    if (placed.top() < workArea.top())
        placed.moveTop(workArea.top());
    if (placed.left() + placed.width() > areaRight)
        placed.moveLeft(areaRight - placed.width());
    if (placed.left() < workArea.left())
        placed.moveLeft(workArea.left());
    return placed;
}
