#pragma once

#include <QString>

class QComboBox;

// Keeps a combo box's drop-down list free of duplicates: adds text unless an entry equal to it
// (exactly, case included) is already there. With select, the equal or added entry becomes the
// selected one. Answers true when the text was already in the list.
bool ComboAddUnique(QComboBox* combo, const QString& text, bool select);
