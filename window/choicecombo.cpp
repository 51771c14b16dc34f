/*
 * Raises a flag while the base class handles a key or wheel event, so activated signals emitted
 * during it go no further.
 */
#include "window/choicecombo.h"

#include <QScopedValueRollback>

TChoiceCombo::TChoiceCombo(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_stepping)
            emit entryChosen(index);
    });
}

void TChoiceCombo::keyPressEvent(QKeyEvent* event) {
    // Restores the former value at scope end, exceptions included.
    const QScopedValueRollback stepping(m_stepping, true);
    QComboBox::keyPressEvent(event);
}

void TChoiceCombo::wheelEvent(QWheelEvent* event) {
    const QScopedValueRollback stepping(m_stepping, true);
    QComboBox::wheelEvent(event);
}
