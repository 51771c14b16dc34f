#include "dialogs/comboaddunique.h"

#include <QComboBox>

bool ComboAddUnique(QComboBox* combo, const QString& text, bool select) {
    // Exact comparison on purpose: paths differing only in case or separators are other entries.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            if (select)
                combo->setCurrentIndex(i);
            return true;
        }
    }
    const int selectedBefore = combo->currentIndex();
    const QString shownBefore = combo->currentText();
    combo->addItem(text);
    if (select) {
        combo->setCurrentIndex(combo->count() - 1);
    } else if (combo->currentIndex() != selectedBefore) {
        // A combo box selects the first entry added to an empty list by itself: undo that, and
        // keep what the user has typed.
        combo->setCurrentIndex(selectedBefore);
        if (combo->isEditable())
            combo->setEditText(shownBefore);
    }
    return false;
}
