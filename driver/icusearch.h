#pragma once

#include <string>

// The in-process Firebird 3 engine finds the ICU library by trying one file name after another
// (libicuuc.so.5, libicuuc.so.4_19, ... about 470 of them before the system's 72), and the
// system's loader walks every library folder for each name: some 1,900 failed look-ups, a good
// part of a second on a loaded machine, at the first attachment of every process. The engine
// reads no setting for it (its ICU settings only choose the collations' version).
//
// The program answers those guesses itself: a guessed ICU file is looked for only in the folder
// of the ICU that this process has already loaded (the toolkit's), where the one the engine
// settles on lives. A guess is one look-up instead of a walk; what the engine loads, and every
// other library load, is unchanged, and no Firebird file of the system is touched.
// Nothing changes where no ICU is loaded (the engine then searches as it always does), nor on
// Windows, whose engine finds its own ICU at the first guess.

// Makes sure the answering code is part of the program (call once, early, from main) and reads
// the loaded ICU's folder. Returns that folder, empty when there is none.
std::string ShortenEngineIcuSearch();

namespace icusearch {
// The file to load for a library request by name: for a bare ICU name (libicuuc.so.<version>,
// libicui18n.so.<version>) and a known ICU folder, that name in that folder; otherwise empty,
// and the request goes to the system's loader unchanged.
std::string requestedFile(const char* name, const std::string& icuFolder);
} // namespace icusearch
