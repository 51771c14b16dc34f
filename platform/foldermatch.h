#pragma once

#include "platform/pathstylekind.h"

#include <string_view>

// Free of Qt: the Win32 tests check it against the folders Windows really gives.
namespace platform {

// Whether folder, followed by a separator, occurs in path (a substring test: the
// folder of a program installed under the user's profile occurs in its path).
// In the Windows style '\' and '/' are one separator and letters are compared
// without regard to case, as Windows compares file names; in the Posix style the
// test is exact. False for an empty folder.
bool pathContainsFolder(std::u16string_view path, std::u16string_view folder, PathStyle style);

} // namespace platform
