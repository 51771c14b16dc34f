/*
 * Translates a TSystemDirectory value into a folder path that a file name can be appended to
 * directly. The answers come from Qt's standard locations, the platform helpers or
 * SystemRootFolder(), and most pass through withTrailingSeparator().
 */
#include "settings/systemdirectory.h"

#include "platform/systemfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withTrailingSeparator(const QString& folder) {
    // An empty folder stays empty: adding the separator would turn "no folder" into the root
    // directory.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString standardFolder(QStandardPaths::StandardLocation location) {
    return withTrailingSeparator(QStandardPaths::writableLocation(location));
}

// The machine-wide configuration folder (C:\ProgramData on Windows, /etc/xdg
// elsewhere) followed by the program's base name.
QString machineDataFolder() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (folders.isEmpty())
        return QString();
    const QString applicationName = QFileInfo(platform::programFilePath()).completeBaseName();
    // Qt lists the user's own folder first and the shared ones after it, hence the last entry.
    return withTrailingSeparator(folders.last()) + applicationName + u'/';
}

} // namespace

QString SystemDirectoryPath(TSystemDirectory directory) {
    switch (directory) {
    case sdUnknown:
        return QString();
    // sdHome shares the documents folder; the profile folder itself is sdUser.
    case sdHome:
    case sdDocuments:
        return standardFolder(QStandardPaths::DocumentsLocation);
    case sdUser:
        return withTrailingSeparator(platform::userProfileFolder());
    case sdImages:
        return standardFolder(QStandardPaths::PicturesLocation);
    case sdExe:
        return withTrailingSeparator(platform::programFolder());
    case sdTmp:
        return withTrailingSeparator(QDir::tempPath());
    case sdSystemRoot:
        return SystemRootFolder();
    case sdData:
        return machineDataFolder();
    }
    // Reached only by a value outside the cases above.
    return QString();
}
