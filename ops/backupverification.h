#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StopRequest;

// A backup is only worth keeping if it can be restored. After a backup, a test restore of the
// new file into a temporary database in a temporary folder (by the engine of this computer,
// even for a server's database, which is so left alone), a check that it opens and holds as many
// rows in each table as the backup wrote, then the removal of that database.
namespace backupverification {

// Rows in each user table (views and system tables left out), by table name.
using RowCounts = QMap<QString, qint64>;

// Counts the rows of database (a file on this computer or host:path). Empty on success,
// otherwise the engine's text. engineVersion, when given, gets the version of the engine that
// holds the database.
QString countRows(const QString& database, const QString& user, const QString& password, RowCounts& counts,
                  QString* engineVersion = nullptr);

// The same without counting: the user tables only, each with 0 rows. Reads no table.
QString listTables(const QString& database, const QString& user, const QString& password, RowCounts& tables,
                   QString* engineVersion = nullptr);

// The rows of each table as a backup's verbose lines tell them, from gbak or the services
// ("writing data for table X", then "N records written", the last such line being the table's
// total). The backup's own count, read in the backup's own snapshot of the database, costs
// nothing more. None when the lines name no table's data.
std::optional<RowCounts> writtenRows(const QStringList& toolLines);

// What a test restore saw, for the backup's record.
struct Findings {
    bool online = false;  // the restored database was complete and online
    RowCounts restored;   // its rows, when it could be counted
    bool counted = false; // whether restored was counted
};

// Restores backupFile as a test and compares the rows with `expected` (none: whatever rows the
// backup holds, as long as it restores whole and its tables can be counted). Empty when the
// backup is sound; otherwise, in French, why it cannot be restored. The window keeps answering
// meanwhile; a raised stop ends the test restore (the answer is then not empty).
// Each output line of the test restore goes to restoreLine, when given; what it saw goes to
// findings, when given.
QString verify(const QString& backupFile, const std::optional<RowCounts>& expected, const StopRequest* stop,
               const std::function<void(const QString& line)>& restoreLine = {},
               Findings* findings = nullptr);

// For the tests: called with the new backup file just before it is verified, to damage it.
extern std::function<void(const QString& backupFile)> afterBackupWritten;

} // namespace backupverification
