#pragma once

// Puts the toolkit's own French translation under the program's catalogue (call it before
// TranslateUnitFromEmbeddedPO, which must be searched first) and makes French the locale of
// everything Qt formats: the file dialogs speak French, with French sizes and dates, whatever
// the session's language. False when Qt's translation file cannot be found or read; the
// locale is French in any case.
bool UseToolkitFrench();
