/*
 * Finds the user's and the program's folders through Qt; the program's path and folder need a
 * QCoreApplication to exist first.
 */
#include "platform/systemfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

QString userProfileFolder() {
    return QDir::cleanPath(QDir::homePath());
}

QString localAppDataFolder() {
    // The generic location carries no organisation or program name.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString programFilePath() {
    return QCoreApplication::applicationFilePath();
}

QString programFolder() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

} // namespace platform
