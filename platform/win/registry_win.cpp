/*
 * Carries registry questions from Qt strings to wide strings and brings the answer back.
 */
#include "platform/registry.h"
#include "platform/win/winregistry.h"

namespace platform {

bool registryKeyExists(RegistryHive hive, const QString& keyPath) {
    return win::registryKeyExists(hive, keyPath.toStdWString());
}

std::optional<QString> readRegistryString(RegistryHive hive, const QString& keyPath,
                                          const QString& valueName) {
    const auto value = win::readRegistryString(hive, keyPath.toStdWString(), valueName.toStdWString());
    // Nothing found stays nullopt, so a caller can tell it from a value that exists but is empty.
    if (!value)
        return std::nullopt;
    return QString::fromStdWString(*value);
}

} // namespace platform
