#pragma once

#include "platform/pathstyle.h"
#include "settings/settingsfile.h"

#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings file, user_config.ini, and the single in-memory image of
// it that all code shares. Everything here runs on the GUI thread.

// The image, or nullptr while it is released.
SettingsFile* UserSettings();

// Returns the image, creating it from the file when it does not exist yet and
// stamping "lancement" (and "creation ini" in a file without a "parametres"
// section). Never returns nullptr, even when the file cannot be read or written.
SettingsFile* OpenUserSettings();

// Frees the image. Nothing is written: every change has already reached the disk.
void ReleaseUserSettings();

// Clears the file's read-only attribute when set, then writes the whole image.
// False when settings is nullptr or the write failed; never shows anything.
bool FlushUserSettings(SettingsFile* settings);

// The routines below work on the current image and do nothing (or give the
// documented neutral answer) while it is released; they never open it.

// 0 (not defaultValue) while the image is released.
int ReadSettingInteger(const QString& section, const QString& key, int defaultValue);

// Stores the value in value; leaves value untouched while the image is released.
void ReadSettingString(const QString& section, const QString& key, const QString& defaultValue,
                       QString& value);

// May raise ESettingsWriteError when the file cannot be written.
void WriteSettingString(const QString& section, const QString& key, const QString& value);
void WriteSettingInteger(const QString& section, const QString& key, int value);

// Fills list from a list section ("L1" ... "L<Count>"). Returns false and leaves
// list untouched when the section does not exist.
bool ReadSettingsList(const SettingsFile* settings, const QString& section, QStringList& list);

// Replaces a list section: "L1" ... then "Count" as its last key.
// May raise ESettingsWriteError.
void WriteSettingsList(SettingsFile* settings, const QString& section, const QStringList& list);

// The folder of the settings file, with a trailing separator: beside the program
// when it is installed inside the user's profile folder, otherwise the local
// application data folder followed by the program's base name. A missing folder
// is created: on Windows one level only (a missing parent means the user's
// folders are not what they seem), elsewhere with its parents (a new account
// has no ~/.local/share yet). When it cannot be, the program's folder is used.
QString SettingsFolder();

// SettingsFolder() + "user_config.ini".
QString UserSettingsFileName();

// Runs work(SettingsFile&) on the shared image when it is open, otherwise on the file itself,
// so that neither overwrites what the other holds.
template <typename Work> auto WithUserSettings(Work work) {
    if (SettingsFile* open = UserSettings())
        return work(*open);
    SettingsFile own(UserSettingsFileName());
    return work(own);
}

// The stamp text: "le " + the date in the user's short format + " " + the time
// in the user's long format.
QString SettingsStampText();

// Where the program and the user's folders are, as SettingsFolder sees them.
// Tests replace them so that nothing touches the real home folder.
struct SettingsLocations {
    QString programFilePath;
    QString programFolder; // with a trailing separator
    QString userProfileFolder;
    QString localAppDataFolder;
    platform::PathStyle style = platform::nativePathStyle();
};
// Replaces (or, with nullopt, restores) the system's answers and forgets the cached folder.
void SetSettingsLocationsForTesting(const std::optional<SettingsLocations>& locations);
