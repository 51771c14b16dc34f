#pragma once

#include "platform/fileversion.h"

#include <optional>
#include <string>

namespace platform::win {

// The file version in the fixed part of a program file's version resource;
// nothing when the file has none.
std::optional<FileVersion> fileVersionOf(const std::wstring& programFile);

} // namespace platform::win
