#pragma once

#include <QString>
#include <QStringList>

// The checks that keep a backup or a restore from destroying what the user has, made before
// anything is written. Each answers the French message to show, or an empty text when the
// operation may go on. Names are the trimmed texts the operation works with.
namespace operationchecks {

// A backup into the database's own file, or of a database whose name the backup cannot
// record whole.
QString backupRefusal(const QString& database, const QString& backupFile);

// A restore from a backup file that does not exist (or is a folder), onto the backup file
// itself, or into a file of this computer whose path the engine cannot take.
QString restoreRefusal(const QString& backupFile, const QString& database);

// The warning line for the confirmation of a backup that replaces backupFile: the file holds
// the backup of another database, or no backup at all. Empty when there is nothing to warn of.
QString replacedBackupWarning(const QString& backupFile, const QString& database);

} // namespace operationchecks
