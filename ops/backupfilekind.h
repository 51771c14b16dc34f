#pragma once

#include <QString>

// What a file named as a backup really is, read from its first bytes: the line under the backup
// field gives a date only to a real backup, and says what anything else is.
namespace backupfilekind {

enum class Kind {
    Missing,    // no such file
    Folder,     // the name is a folder's
    Unreadable, // it exists but cannot be opened for reading
    Empty,
    Backup,   // begins with a backup header (gbak or the backup service)
    Database, // begins with a Firebird database's header page
    Other,
};

Kind kindOf(const QString& path);

} // namespace backupfilekind
