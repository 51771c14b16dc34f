#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// The file version of the running program: its version resource on Windows, a
// record compiled into the program elsewhere. Nothing when there is none.
std::optional<FileVersion> programFileVersion();

} // namespace platform
