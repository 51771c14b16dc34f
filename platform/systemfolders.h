#pragma once

#include <QString>

namespace platform {

// The current user's profile folder, without a trailing separator.
QString userProfileFolder();

// The user's local (non-roaming) application data folder, without a trailing separator.
QString localAppDataFolder();

// The full path of the running program file, and its folder with a trailing separator.
QString programFilePath();
QString programFolder();

} // namespace platform
