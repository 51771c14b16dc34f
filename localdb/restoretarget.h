#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <system_error>

// A restore into a database file on this computer goes to a temporary file in
// the target's folder first; the target is replaced only once the restored
// database is known to be complete, so that a failed restore loses nothing.
// A backup into a file on this computer does the same: a failed backup service
// deletes its output file, which must not be the previous backup.
namespace restoretarget {

// The line a healthy restore ends with; a restore that meets a truncated backup
// stops before it while the service still reports no error.
inline constexpr const char* CompletionLine = "gbak:adjusting the ONLINE and FORCED WRITES flags";

// A name for the temporary file in the target's folder that no file has yet:
// ".<target's file name>.en-cours-<random>".
QString temporaryNameBeside(const QString& target);

// Removes the temporary files beside target that an earlier run named for it and
// left behind when it was killed; no other file is touched. With an owner (a file system
// owner id), only that owner's files go. The caller makes sure no running writer still
// uses them.
void removeLeftoversBeside(const QString& target, std::optional<uint> owner = std::nullopt);

// How many bytes those temporary files hold: a backup being written beside target, so far.
qint64 bytesWrittenBeside(const QString& target);

// Empty when nobody uses the database file at path (or it is no database at all);
// otherwise why it cannot be replaced now. `params` are the attachment's
// "name=value" lines.
QString inUseReason(const QString& path, const QStringList& params);

// Empty when the restore whose output was `lines` ended as a healthy restore
// and the restored database `databaseName` is online; otherwise what is wrong.
QString restoredDatabaseProblem(const QString& databaseName, const QStringList& params,
                                const QStringList& lines);

// Puts the restored file in place of the target in one step (replacing it when
// it exists). Empty on success, otherwise the reason; the temporary file is then
// still there.
QString putInPlace(const QString& temporary, const QString& target);

// The same for a new backup put in place of the previous one, in a backup's words. Empty on
// success; the temporary file is then still there.
QString putBackupInPlace(const QString& temporary, const QString& target);

// Why a new backup could not take the name target (error: the system's answer to the rename).
QString backupNotReplaced(const QString& target, const std::error_code& error);

// Puts the restored file under the target's name only if no file has that name
// (a restore never replaces a database). Empty on success, otherwise the reason;
// the temporary file is then still there.
QString putInPlaceOfNothing(const QString& temporary, const QString& target);

// The end of a restore made into `temporary` (a name from temporaryNameBeside): once the
// restored database is complete and online (see restoredDatabaseProblem) it takes the target's
// name, never over a file unless `replace`; otherwise the temporary file goes. Until that one
// rename, nothing but a hidden temporary file bears a half-restored database. Empty on
// success, otherwise why the target was not made.
QString finishRestoreBeside(const QString& temporary, const QString& target, const QStringList& params,
                            const QStringList& lines, bool replace = false);

// Whether a restore's output (gbak's lines, or the service's error) is the
// refusal of a server to create a database that already exists.
bool isDatabaseExistsRefusal(const QStringList& output);

// "Opération impossible, la base existe. ..." for the target, then the advice
// to keep the data.
QString databaseExistsMessage(const QString& database);

} // namespace restoretarget
