/*
 * Turns a typed name into a full path and makes sure that a backup's folder exists before anything
 * is written there.
 */
#include "ops/backupnames.h"

#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"

#include <QDir>
#include <QFileInfo>

namespace backupnames {

QString absoluteName(const QString& name) {
    const platform::PathStyle style = platform::nativePathStyle();
    // An empty name is returned as it is, since resolving it would give the current folder.
    if (name.isEmpty() ||
        platform::databaseNameForm(name, style) != platform::DatabaseNameForm::ServerAlias ||
        !QDir::isRelativePath(name)) {
        return name;
    }
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(name)));
}

QString makeFolderFor(const QString& backupFile) {
    const QString folder = QFileInfo(backupFile).absolutePath();
    // mkpath() also creates missing parent folders; an empty result means the folder is there.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return QString();
    return FormatArgs(u_restorestrings::rb_cannot_save_directory_does_not_exists,
                      {QDir::toNativeSeparators(folder)});
}

} // namespace backupnames
