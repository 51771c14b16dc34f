/*
 * Compares the names and files of a backup or restore and answers with the first objection found,
 * as text ready to show. The two refusals end an operation before it begins, while
 * replacedBackupWarning() only adds a line to a question. No state is kept: each answer describes
 * the disk at the moment of the call.
 */
#include "ops/operationchecks.h"

#include "localdb/backupheader.h"
#include "ops/samefile.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"

#include <QFileInfo>

using namespace u_restorestrings;

namespace operationchecks {

namespace {

// Two database names for one database: the same text, or the same file of this computer.
bool sameDatabase(const QString& first, const QString& second) {
    return first == second || samefile::sameFile(samefile::localFileOf(first), samefile::localFileOf(second));
}

} // namespace

QString backupRefusal(const QString& database, const QString& backupFile) {
    if (samefile::sameFile(samefile::localFileOf(database), backupFile))
        return FormatArgs(rb_cannot_save_into_the_database, {backupFile});
    if (!backupheader::fitsInBackupHeader(database))
        return FormatArgs(rb_database_name_too_long, {database});
    return QString();
}

QString restoreRefusal(const QString& backupFile, const QString& database) {
    // Said at once, before any question: nothing can be restored from it.
    const QFileInfo backup(backupFile);
    // Tested before exists(), which is true for a folder as well.
    if (backup.isDir())
        return FormatArgs(rb_backup_file_is_a_folder, {backupFile});
    if (!backup.exists())
        return FormatArgs(rb_backup_file_missing, {backupFile});
    const QString localFile = samefile::localFileOf(database);
    if (samefile::sameFile(localFile, backupFile))
        return FormatArgs(rb_cannot_restore_onto_the_backup, {database});
    // The limit counts UTF-8 bytes, not characters: a path of 200 characters, 60 of them "é",
    // counts as 260. A name with no local file skips this test.
    if (!localFile.isEmpty() && localFile.toUtf8().size() > backupheader::MaxRecordedNameBytes)
        return FormatArgs(rb_restore_path_too_long, {database});
    return QString();
}

QString replacedBackupWarning(const QString& backupFile, const QString& database) {
    const QFileInfo file(backupFile);
    if (!file.exists() || file.isDir())
        return QString();
    const auto header = backupheader::readBackupHeader(backupFile);
    if (!header)
        return rb_file_is_not_a_backup;
    // Another spelling of the same local file's path gives no warning.
    if (!sameDatabase(header->databaseName, database))
        return FormatArgs(rb_file_holds_backup_of_database, {header->databaseName});
    return QString();
}

} // namespace operationchecks
