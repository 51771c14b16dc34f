/*
 * Paints one pixmap inside a widget, either stretched over the whole area or centred and shrunk to
 * fit; the setters store their value and ask for a repaint.
 */
#include "window/picture.h"

#include <QPainter>

TPicture::TPicture(QWidget* parent) : QWidget(parent) {}

void TPicture::setPicture(const QPixmap& picture) {
    m_picture = picture;
    // The size hint comes from the picture, so layouts must ask for it again; changing the stretch
    // leaves the hint as it was.
    updateGeometry();
    update();
}

void TPicture::setStretch(bool stretch) {
    m_stretch = stretch;
    update();
}

QSize TPicture::sizeHint() const {
    return m_picture.isNull() ? QSize(0, 0) : m_picture.deviceIndependentSize().toSize();
}

void TPicture::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch) {
        painter.drawPixmap(rect(), m_picture);
        return;
    }
    // Centred at its own size; scaled down, keeping its proportions, when the window leaves
    // it less room.
    QSize size = m_picture.deviceIndependentSize().toSize();
    // A 200x100 picture in a 100x100 widget becomes 100x50, drawn from (0, 25).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawPixmap(QRect(topLeft, size), m_picture);
}
