#pragma once

#include "platform/registryhive.h"

#include <QString>
#include <optional>

// Read-only access to the Windows registry. On Windows the real registry is
// read (HKEY_LOCAL_MACHINE through its 32-bit view); elsewhere a file in the
// Registry Editor export format stands in for it (registryFilePath()).
// Key paths are given with backslashes, with or without a leading one, and are
// compared without regard to case.
namespace platform {

// Whether the key can be opened for reading.
bool registryKeyExists(RegistryHive hive, const QString& keyPath);

// The value when the key opens, the value exists and it is a string value
// (REG_SZ, or REG_EXPAND_SZ as stored, without expanding it); nothing otherwise.
// An export file writes an expandable string as binary data (hex(2):), which is
// not read.
std::optional<QString> readRegistryString(RegistryHive hive, const QString& keyPath,
                                          const QString& valueName);

#ifndef _WIN32
// The file read in place of the registry: $XDG_CONFIG_HOME/Gardebase/registry.reg
// (default ~/.config/Gardebase/registry.reg). Read again at every call.
QString registryFilePath();
#endif

} // namespace platform
