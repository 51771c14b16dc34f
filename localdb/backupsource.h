#pragma once

#include <QString>
#include <QStringList>

// The database of this computer that a backup is about to read, asked once, quietly, before
// anything is written: the window and the command line then say the same French reason,
// in one message, instead of the engine's English and what follows from it.
namespace backupsource {

// Empty when the database file at path can be attached; otherwise, in French for the causes
// a user can act on (missing, not a database, used by another program), why it cannot be
// backed up now, with the engine's own words below when it gave any. `params` are the
// attachment's "name=value" lines.
QString problem(const QString& path, const QStringList& params);

} // namespace backupsource
