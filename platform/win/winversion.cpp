/*
 * Reads a version resource in three steps, its size, its bytes, then its fixed part, and gives
 * nothing as soon as one fails. The running program's own version takes the same path.
 */
#include "platform/win/winversion.h"

#include "platform/programversion.h"
#include "platform/win/winfolders.h"

#include <vector>

#include <windows.h>

namespace platform::win {

std::optional<FileVersion> fileVersionOf(const std::wstring& programFile) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(programFile.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(programFile.c_str(), 0, size, data.data()))
        return std::nullopt;

    // This will point into data, not to a copy, so data must live until the numbers are taken out.
    void* fixedPart = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(data.data(), L"\\", &fixedPart, &fixedSize) || !fixedPart ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixedPart);
    if (info->dwSignature != 0xFEEF04BD)
        return std::nullopt;
    // Each 32-bit half packs two 16-bit numbers, the higher first: 0x00020005 and 0x0001000A give
    // 2, 5, 1, 10.
    return FileVersion{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                       HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

} // namespace platform::win

namespace platform {

std::optional<FileVersion> programFileVersion() {
    const std::wstring file = win::programFilePath();
    if (file.empty())
        return std::nullopt;
    return win::fileVersionOf(file);
}

} // namespace platform
