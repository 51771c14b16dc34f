#pragma once

#include <QString>

// Applies the PO catalogue registered as "<unitName>.<language>", type "PO", to
// the texts of that unit. For the toolkit's unit "lclstrconsts" that means every
// text of Qt itself (standard buttons, file dialogs, context menus) shown from
// now on comes from the catalogue: a translator is installed on the
// application, replacing the one a previous call for the same unit installed.
// False, with nothing changed, for an empty unit or language, a catalogue that
// is not registered, no application object yet, or a failure while applying.
bool TranslateUnitFromEmbeddedPO(const QString& unitName, const QString& language);
