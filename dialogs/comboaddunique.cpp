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
    combo->addItem(text);
    if (select)
        combo->setCurrentIndex(combo->count() - 1);
    return false;
}
