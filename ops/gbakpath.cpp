#include "ops/gbakpath.h"

#include "localdb/restoretarget.h"
#include "localdb/stoprequest.h"
#include "ops/backupreplacement.h"
#include "ops/findgbak.h"
#include "ops/gbakcommand.h"
#include "ops/newdatabaseguard.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"

#include <QFileInfo>

bool BackupWithGbak(const QString& database, const QString& backupFile, const LogSink& log, StopRequest* stop,
                    const BackupCheck& check, const BackupWriting& writing) {
    const QString gbak = FindGbak();
    const QString user = AdminUserName();
    const QString password = AdminPassword();
    BackupReplacement replacement(backupFile);
    const GbakCommand command = GbakBackupCommand(gbak, database, replacement.workingPath(), user, password);
    // The log speaks of the file the user named: the temporary file is ours, and gbak's own
    // lines ("creating file ...") show it under the name it will have.
    const QString shown = GbakBackupCommand(gbak, database, backupFile, user, password).commandLine;
    const QString temporary = replacement.workingPath();
    QStringList lines;
    const LogSink logAsNamed = log.mapped([&](const QString& line) {
        lines << QString(line).replace(temporary, backupFile);
        return lines.constLast();
    });

    log(QString::fromUtf8(backuplog::SavingWithGbak));
    if (!replacement.possible())
        return false;
    if (writing)
        writing(temporary);
    if (!RunCommand(command.program, command.arguments, shown, password, logAsNamed, command.environment,
                    stop)) {
        replacement.discard();
        return false;
    }
    // A stop confirmed after gbak ended (the question was still open then) keeps the previous
    // backup too; so does one confirmed during the verification, which lets the loop turn.
    const auto stopConfirmed = [stop] { return stop && stop->raised(); };
    if (stopConfirmed() || (check && !check(replacement.workingPath(), lines).isEmpty()) || stopConfirmed()) {
        replacement.discard();
        return false;
    }
    if (!replacement.commit()) {
        log(replacement.problem());
        return false;
    }
    // In place: a stop would change nothing now.
    if (stop)
        stop->settle();
    return true;
}

GbakRestoreResult RestoreWithGbak(const QString& backupFile, const QString& database, const LogSink& log,
                                  const StopRequest* stop) {
    const QString gbak = FindGbak();
    log(u_restorestrings::rb_restoring_with_gbak);
    const QString user = AdminUserName();
    const QString password = AdminPassword();
    const QStringList params = {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
    // A database of this computer is made under a hidden temporary name beside it and takes its
    // name only once complete: a restore stopped, failed or killed half-way never leaves a
    // partial database under the name Lignorama opens.
    const QString target = resolvedLocalName(database);
    const bool onThisComputer = platform::isLocalDatabasePath(target, platform::nativePathStyle());
    const QString written = onThisComputer ? restoretarget::temporaryNameBeside(target) : target;
    const GbakCommand command = GbakRestoreCommand(gbak, backupFile, written, user, password);
    // The log speaks of the database the user named, never of the temporary file.
    const QString shown = GbakRestoreCommand(gbak, backupFile, target, user, password).commandLine;
    NewDatabaseGuard guard(written, params);
    bool refused = false;
    QStringList lines;
    const LogSink logAndWatch = log.mapped([&](const QString& line) {
        const QString named = onThisComputer ? QString(line).replace(written, target) : line;
        refused = refused || restoretarget::isDatabaseExistsRefusal({named});
        lines << named;
        return named;
    });
    if (!RunCommand(command.program, command.arguments, shown, password, logAndWatch, command.environment,
                    stop)) {
        if (const QString left = guard.discardPartialDatabase(); !left.isEmpty())
            log(left);
        return refused ? GbakRestoreResult::TargetExists : GbakRestoreResult::Failed;
    }
    if (!onThisComputer)
        return GbakRestoreResult::Restored;
    const QString problem = restoretarget::finishRestoreBeside(written, target, params, lines);
    if (problem.isEmpty())
        return GbakRestoreResult::Restored;
    // A file that took the name meanwhile is kept; the caller says so.
    if (QFileInfo::exists(target))
        return GbakRestoreResult::TargetExists;
    for (const QString& line : QString(problem).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
        log(line);
    return GbakRestoreResult::Failed;
}
