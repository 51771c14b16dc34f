#pragma once

#include <QString>

// The names a backup works with, the same from the window and from the command line.
namespace backupnames {

// A file of this computer named relative to the working folder ("Famille.fdb",
// "backup/Famille.FBK"), as the full name of that file: the engine and gbak would otherwise each
// resolve it their own way (a name without folder even reads as a server's alias), and the
// backup's header and the journal would keep a name that means nothing elsewhere. A full name and
// a server's "host:path" stay as they are.
QString absoluteName(const QString& name);

// Makes the folder the backup file goes into, with its parents, when it is missing. Empty when
// the folder is there; otherwise why the backup cannot be made, in French.
QString makeFolderFor(const QString& backupFile);

} // namespace backupnames
