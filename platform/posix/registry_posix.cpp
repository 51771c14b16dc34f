/*
 * Answers registry lookups from an export file: the hive and key path are joined into one full
 * name, which RegFile then looks up. Each call loads and parses the file anew, so no state is
 * shared between calls.
 */
#include "platform/regfile.h"
#include "platform/registry.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

QString fullKeyPath(RegistryHive hive, QString keyPath) {
    while (keyPath.startsWith(QLatin1Char('\\')))
        keyPath.remove(0, 1);
    const QString root = hive == RegistryHive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                                           : QStringLiteral("HKEY_LOCAL_MACHINE");
    // An empty path, or one of backslashes alone, names the hive itself; "\SOFTWARE\X" gives
    // "HKEY_CURRENT_USER\SOFTWARE\X" for the current user.
    return keyPath.isEmpty() ? root : root + QLatin1Char('\\') + keyPath;
}

} // namespace

QString registryFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable and an empty one are treated alike.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Gardebase/registry.reg");
}

bool registryKeyExists(RegistryHive hive, const QString& keyPath) {
    return RegFile::load(registryFilePath()).keyExists(fullKeyPath(hive, keyPath));
}

std::optional<QString> readRegistryString(RegistryHive hive, const QString& keyPath,
                                          const QString& valueName) {
    return RegFile::load(registryFilePath()).stringValue(fullKeyPath(hive, keyPath), valueName);
}

} // namespace platform
