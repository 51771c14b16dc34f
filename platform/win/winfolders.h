#pragma once

#include <string>

// The folders Windows gives the program, with Win32 alone. Empty when the
// system gives none.
namespace platform::win {

// The user's profile folder (FOLDERID_Profile), without a trailing backslash.
std::wstring userProfileFolder();

// The user's local application data folder (FOLDERID_LocalAppData), without a trailing backslash.
std::wstring localAppDataFolder();

// The full path of the running program file, and its folder with a trailing backslash.
std::wstring programFilePath();
std::wstring programFolder();

} // namespace platform::win
