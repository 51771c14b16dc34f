#pragma once

#include <string>

namespace platform::win {

// Whether the file carries FILE_ATTRIBUTE_READONLY; false when it cannot be read.
bool isReadOnly(const std::wstring& path);

// Removes FILE_ATTRIBUTE_READONLY and keeps every other attribute (hidden,
// system, archive...). False when the file is missing or the change fails.
bool clearReadOnly(const std::wstring& path);

} // namespace platform::win
