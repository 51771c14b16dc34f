#pragma once

// Free of Qt, so that the Win32 code and its tests can use it.
namespace platform {

enum class PathStyle { Windows, Posix };

} // namespace platform
