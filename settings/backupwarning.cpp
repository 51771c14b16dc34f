#include "settings/backupwarning.h"

#include "settings/settingsfile.h"
#include "settings/usersettings.h"

int BackupWarningDays() {
    const QString section = QStringLiteral("Sauvegarde");
    const QString key = QStringLiteral("AlerteApresJours");
    // The shared image when it is open, otherwise the file itself.
    if (const SettingsFile* open = UserSettings())
        return open->readInteger(section, key, DefaultBackupWarningDays);
    return SettingsFile(UserSettingsFileName()).readInteger(section, key, DefaultBackupWarningDays);
}
