/*
 * Sorts database names into local files and names for a server, and cuts paths at their last
 * separator, by string work alone without touching the disk. databaseNameForm decides from the
 * first colon, or a leading slash in the Posix style. backupNameFor asks it first and goes on only
 * for a local path.
 */
#include "platform/pathstyle.h"

namespace platform {

QChar pathSeparator(PathStyle style) {
    return style == PathStyle::Windows ? QLatin1Char('\\') : QLatin1Char('/');
}

int ColonPos(const QString& name) {
    return int(name.indexOf(QLatin1Char(':'))) + 1;
}

DatabaseNameForm databaseNameForm(const QString& name, PathStyle style) {
    const int colon = ColonPos(name);
    // A drive letter puts the colon at 2, as in "C:\a.fdb"; "srv:/a.fdb" gives 4 and ends as
    // HostPath.
    if (style == PathStyle::Windows) {
        if (colon == 2)
            return DatabaseNameForm::LocalPath;
    } else if (name.startsWith(QLatin1Char('/'))) {
        return DatabaseNameForm::LocalPath;
    }
    if (colon == 0)
        return DatabaseNameForm::ServerAlias;
    if (colon == 1)
        return DatabaseNameForm::LeadingColon;
    return DatabaseNameForm::HostPath;
}

bool containsSeparator(const QString& name, PathStyle style) {
    return name.contains(pathSeparator(style));
}

QString folderPart(const QString& path, PathStyle style) {
    const qsizetype last = path.lastIndexOf(pathSeparator(style));
    return last < 0 ? QString() : path.left(last + 1);
}

QString folderWithoutTrailingSeparator(const QString& path, PathStyle style) {
    QString folder = folderPart(path, style);
    // Chopping "C:\" to "C:" would name the drive's current folder instead of its root.
    const bool isRoot = style == PathStyle::Windows ? (folder.size() == 3 && folder.at(1) == QLatin1Char(':'))
                                                    : folder.size() == 1;
    if (!folder.isEmpty() && !isRoot)
        folder.chop(1);
    return folder;
}

QString backupNameFor(const QString& databaseName, PathStyle style) {
    if (!isLocalDatabasePath(databaseName, style))
        return QString();
    const QString folder = folderPart(databaseName, style);
    QString fileName = databaseName.mid(folder.size());
    // Searched in the file name alone, so a dot in the folder is not cut: "/data.v2/base" gives
    // "/data.v2/backup/base.FBK".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        fileName.truncate(dot);
    return folder + QStringLiteral("backup") + pathSeparator(style) + fileName + QStringLiteral(".FBK");
}

} // namespace platform
