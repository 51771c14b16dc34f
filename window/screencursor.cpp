/*
 * Reads and sets the application-wide cursor through Qt's override stack, which is emptied first
 * so that at most one override remains.
 */
#include "window/screencursor.h"

#include <QCursor>
#include <QGuiApplication>

std::optional<Qt::CursorShape> ScreenCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return std::nullopt;
    return cursor->shape();
}

void SetScreenCursor(std::optional<Qt::CursorShape> shape) {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (shape)
        QGuiApplication::setOverrideCursor(QCursor(*shape));
}
