#include "window/clickablepicture.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TClickablePicture::TClickablePicture(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TClickablePicture::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

QSize TClickablePicture::sizeHint() const {
    const QSize picture = m_pixmap.isNull() ? QSize(16, 16) : m_pixmap.deviceIndependentSize().toSize();
    return picture + QSize(2, 2);
}

void TClickablePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_pixmap.isNull()) {
        // Centred, and smaller when the control is: the picture is never cut.
        const QSize shown = m_pixmap.deviceIndependentSize().toSize().scaled(
            rect().size().boundedTo(m_pixmap.deviceIndependentSize().toSize()), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), shown);
        target.moveCenter(rect().center());
        painter.drawPixmap(target, m_pixmap);
    }
    // A keyboard user must see where the focus is.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TClickablePicture::keyPressEvent(QKeyEvent* event) {
    // Enter presses it as Space does: there is no dialog whose default button Enter belongs to.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
