#pragma once

#include <cstdint>

namespace platform {

// The four numbers of a program file's version: major, minor, release, build.
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

} // namespace platform
