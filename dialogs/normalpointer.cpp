#include "dialogs/normalpointer.h"

#include <QCursor>
#include <QGuiApplication>

NormalPointer::NormalPointer() {
    // Qt keeps overriding pointers on a stack: the normal one goes on top of the busy one.
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_pushed = true;
    }
}

NormalPointer::~NormalPointer() {
    if (m_pushed)
        QGuiApplication::restoreOverrideCursor();
}
