/*
 * Tests and clears the read-only attribute by reading the file's whole attribute set, since
 * Windows writes the set back as a whole.
 */
#include "platform/win/winfileattributes.h"

#include <windows.h>

namespace platform::win {

bool isReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set: without the first test a missing file would
    // count as read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool clearReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return true;
    // Read-only and hidden (0x3) leaves 0x2; read-only alone (0x1) leaves 0.
    DWORD kept = attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    // SetFileAttributesW takes FILE_ATTRIBUTE_NORMAL, not zero, for "no attribute".
    if (kept == 0)
        kept = FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesW(path.c_str(), kept) != 0;
}

} // namespace platform::win
