#pragma once

#include "platform/registryhive.h"

#include <optional>
#include <string>

// Reading the Windows registry with Win32 alone. HKEY_LOCAL_MACHINE is read
// through its 32-bit view, as the 32-bit Lignorama and Firebird installers wrote it.
// Key paths may start with a backslash.
namespace platform::win {

bool registryKeyExists(RegistryHive hive, const std::wstring& keyPath);

// REG_SZ and REG_EXPAND_SZ (unexpanded) values, up to their first null character;
// nothing for a missing key or value or a value of another type.
std::optional<std::wstring> readRegistryString(RegistryHive hive, const std::wstring& keyPath,
                                               const std::wstring& valueName);

} // namespace platform::win
