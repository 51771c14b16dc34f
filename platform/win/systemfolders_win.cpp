/*
 * Hands the Win32 folder paths to Qt code; an empty wide string becomes an empty QString, so
 * "none" can still be tested with isEmpty().
 */
#include "platform/systemfolders.h"
#include "platform/win/winfolders.h"

namespace platform {

QString userProfileFolder() {
    return QString::fromStdWString(win::userProfileFolder());
}

QString localAppDataFolder() {
    return QString::fromStdWString(win::localAppDataFolder());
}

QString programFilePath() {
    return QString::fromStdWString(win::programFilePath());
}

QString programFolder() {
    return QString::fromStdWString(win::programFolder());
}

} // namespace platform
