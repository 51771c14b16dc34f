#include "driver/standardinput.h"

#include <cstdio>
#include <windows.h>

bool EnsureStandardInputIsNull() {
    // Both the C runtime's stdin and the process's standard handle: the engine
    // may read either.
    if (std::freopen("NUL", "r", stdin) == nullptr)
        return false;
    HANDLE nullDevice = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nullDevice == INVALID_HANDLE_VALUE)
        return false;
    return SetStdHandle(STD_INPUT_HANDLE, nullDevice) != 0;
}
