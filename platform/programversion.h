#pragma once

#include "platform/fileversion.h"

#include <optional>

namespace platform {

// The file version of the running program: its version resource on Windows, a
// record compiled into the program elsewhere. Nothing when there is none.
std::optional<FileVersion> programFileVersion();

} // namespace platform
