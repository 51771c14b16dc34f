#pragma once

#include <QMap>
#include <QString>

#include <functional>

class StopRequest;

// A backup is only worth keeping if it can be restored. After a backup, a test restore of the
// new file into a temporary database in a temporary folder (by the engine of this computer,
// even for a server's database, which is so left alone), a check that it opens and holds as many
// rows in each table as the database held before the backup, then the removal of that database.
namespace backupverification {

// Rows in each user table (views and system tables left out), by table name.
using RowCounts = QMap<QString, qint64>;

// Counts the rows of database (a file on this computer or host:path). Empty on success,
// otherwise the engine's text.
QString countRows(const QString& database, const QString& user, const QString& password, RowCounts& counts);

// Restores backupFile as a test and compares the rows with `expected`. Empty when the backup is
// sound; otherwise, in French, why it cannot be restored. The window keeps answering meanwhile;
// a raised stop ends the test restore (the answer is then not empty).
// Each output line of the test restore goes to restoreLine, when given.
QString verify(const QString& backupFile, const RowCounts& expected, const StopRequest* stop,
               const std::function<void(const QString& line)>& restoreLine = {});

// For the tests: called with the new backup file just before it is verified, to damage it.
extern std::function<void(const QString& backupFile)> afterBackupWritten;

} // namespace backupverification
