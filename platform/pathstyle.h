#pragma once

#include "platform/pathstylekind.h"

#include <QString>

// Rules on database and backup names. A name is either a file on this computer
// or something a Firebird server resolves (an alias, "host:path"). The program
// passes the native style; the tests run both.
namespace platform {

PathStyle nativePathStyle();

// The separator of the style: '\' for Windows, '/' for Posix.
QChar pathSeparator(PathStyle style);

// 1-based position of the first ':' in name, 0 when there is none.
int ColonPos(const QString& name);

enum class DatabaseNameForm {
    LocalPath,    // a file on this computer (C:\..., or /... in the Posix style)
    ServerAlias,  // no colon: an alias or a file name that the server resolves
    LeadingColon, // the first character is ':'
    HostPath,     // host:path (host may carry a port, host/3050:path)
};

DatabaseNameForm databaseNameForm(const QString& name, PathStyle style);

inline bool isLocalDatabasePath(const QString& name, PathStyle style) {
    return databaseNameForm(name, style) == DatabaseNameForm::LocalPath;
}

// Whether name holds the style's separator ('\' or '/').
bool containsSeparator(const QString& name, PathStyle style);

// The folder part of a path, up to and including its last separator; empty
// when the path holds no separator.
QString folderPart(const QString& path, PathStyle style);

// The folder part without its final separator, except for a root ("C:\", "/")
// which keeps it.
QString folderWithoutTrailingSeparator(const QString& path, PathStyle style);

// The backup file proposed for a local database: its folder, "backup", a
// separator, then its file name with the last extension replaced by ".FBK"
// (added when there is none). Empty when the name is not a local path.
QString backupNameFor(const QString& databaseName, PathStyle style);

} // namespace platform
