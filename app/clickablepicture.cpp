/*
 * Emits clicked on release, not on press, so dragging off the picture before letting go cancels
 * the click.
 */
#include "app/clickablepicture.h"

#include <QMouseEvent>

TClickablePicture::TClickablePicture(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

void TClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
