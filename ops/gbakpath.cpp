#include "ops/gbakpath.h"

#include "ops/backupreplacement.h"
#include "ops/findgbak.h"
#include "ops/gbakcommand.h"
#include "ops/newdatabaseguard.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"

bool BackupWithGbak(const QString& database, const QString& backupFile, const LogLineProc& log) {
    const QString gbak = FindGbak();
    const QString user = AdminUserName();
    const QString password = AdminPassword();
    BackupReplacement replacement(backupFile);
    const GbakCommand command = GbakBackupCommand(gbak, database, replacement.workingPath(), user, password);
    // The log shows the command as the user asked for it: the temporary file is ours.
    const QString shown = GbakBackupCommand(gbak, database, backupFile, user, password).commandLine;

    log(QString::fromUtf8(backuplog::SavingWithGbak));
    if (!RunCommand(command.program, command.arguments, shown, password, log)) {
        replacement.discard();
        return false;
    }
    return replacement.commit();
}

bool RestoreWithGbak(const QString& backupFile, const QString& database, const LogLineProc& log) {
    const QString gbak = FindGbak();
    log(u_restorestrings::rb_restoring_with_gbak);
    const QString password = AdminPassword();
    const GbakCommand command = GbakRestoreCommand(gbak, backupFile, database, AdminUserName(), password);
    NewDatabaseGuard guard(database);
    if (!RunCommand(command.program, command.arguments, command.commandLine, password, log)) {
        guard.discardPartialDatabase();
        return false;
    }
    return true;
}
