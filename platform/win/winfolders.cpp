#include "platform/win/winfolders.h"

#include <vector>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace platform::win {

namespace {

std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path); // also owed when the call fails
    return result;
}

} // namespace

std::wstring userProfileFolder() {
    return knownFolder(FOLDERID_Profile);
}

std::wstring localAppDataFolder() {
    return knownFolder(FOLDERID_LocalAppData);
}

std::wstring programFilePath() {
    // A path may be longer than MAX_PATH; the call truncates silently when the buffer is
    // too small, filling it completely.
    for (DWORD capacity = MAX_PATH; capacity <= 32768 * 2; capacity *= 2) {
        std::vector<wchar_t> buffer(capacity);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), capacity);
        if (length == 0)
            return std::wstring();
        if (length < capacity)
            return std::wstring(buffer.data(), length);
    }
    return std::wstring();
}

std::wstring programFolder() {
    const std::wstring file = programFilePath();
    const std::size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : file.substr(0, separator + 1);
}

} // namespace platform::win
