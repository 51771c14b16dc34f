#pragma once

#include <QString>

namespace platform {

// Read-only as the system understands it: FILE_ATTRIBUTE_READONLY on Windows,
// no write permission for the owner elsewhere.
bool isReadOnly(const QString& path);

// Clears the read-only state and keeps every other attribute or permission bit.
bool clearReadOnly(const QString& path);

} // namespace platform
