#include "ops/restorejob.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "localdb/asiderestore.h"
#include "localdb/restoremarks.h"
#include "localdb/restoretarget.h"
#include "localdb/tiblocaldbsupport.h"
#include "ops/gbakcommand.h"
#include "ops/jobservices.h"
#include "ops/operationchecks.h"
#include "ops/operationrun.h"
#include "ops/outcomeline.h"
#include "ops/secondplacecopy.h"
#include "ops/secondplacesettings.h"
#include "ops/serverrestore.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"
#include "text/trimmedtext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

using namespace u_restorestrings;

namespace {

bool fileExists(const QString& name) {
    const QFileInfo file(name);
    return !name.isEmpty() && file.exists() && !file.isDir();
}

// Gives the old database its name back; the line that says so, or where it stays.
QString putBackLine(DatabaseSetAside& aside) {
    const QString problem = aside.putBack();
    return problem.isEmpty() ? FormatArgs(rb_old_database_put_back, {aside.database()})
                             : QString(problem).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

enum class Restored { Yes, No, Cancelled };

// The restore through the services of the in-process engine, into a database that does not
// exist: a temporary file beside it, named once complete.
Restored restoreThroughLocalServices(OperationRun& run, const QString& backup, const QString& name) {
    TIBDatabase connection;
    connection.setDatabaseName(name);
    connection.Params() << administratorParams();
    TIBLocalDBSupport support;
    const JobServices shown(run, support);
    support.setStopRequest(run.stop());
    support.setDatabase(&connection);
    support.setDatabaseName(name);
    try {
        support.RestoreDatabaseInto(backup);
    } catch (const EIBError& error) {
        run.error(error.Message());
        return Restored::No;
    } catch (const std::exception& error) {
        run.error(QString::fromLocal8Bit(error.what()));
        return Restored::No;
    }
    if (support.lastServiceSucceeded())
        return Restored::Yes;
    if (support.restoreCancelled())
        return Restored::Cancelled;
    // Refused with the component's own message, before anything was written.
    run.line(support.lastServiceRan()
                 ? (run.stopped() ? QString::fromUtf8(outcomeline::StoppedByUser) : rb_errors_while_restoring)
                 : rb_restore_not_made);
    return Restored::No;
}

} // namespace

OperationResult RestoreJob::run(OperationReport& report) const {
    const QString backup = TrimmedText(backupFile);
    // A relative name is the file's full path for every tool: the engine would resolve it
    // against its own folder, and gbak would take "-x/..." for a switch.
    const QString name = resolvedLocalName(TrimmedText(database));
    OperationRun run(report, failurereason::Operation::Restore, name, backup, name);
    if (!platform::containsSeparator(database, platform::nativePathStyle()))
        return run.refuse(FormatArgs(rb_database_to_restore_must_be_in_you_home, {database}) +
                          rb_keep_you_data);
    // Refused before any question: a backup that is not there, a target that is the backup.
    if (const QString refusal = operationchecks::restoreRefusal(backup, name); !refusal.isEmpty())
        return run.refuse(refusal);
    // The restore works on the name without its surrounding blanks: that one must not exist
    // either, unless it is moved aside (a file of this computer only).
    const bool onThisComputer = platform::isLocalDatabasePath(name, platform::nativePathStyle());
    const bool setAside = fileExists(database) || fileExists(name);
    if (setAside && (!onThisComputer || !fileExists(name)))
        return run.refuse(restoretarget::databaseExistsMessage(database));
    // One question, which says what will become of an existing database.
    const QDateTime asideTime = QDateTime::currentDateTime();
    const OperationReport::Question question =
        setAside
            ? OperationReport::Question{OperationReport::Question::Kind::RestoreSettingAside,
                                        FormatArgs(rb_confirm_restore_setting_aside,
                                                   {database, backupFile,
                                                    asiderestore::asideNameFor(name, asideTime)}),
                                        QString()}
            : OperationReport::Question{
                  OperationReport::Question::Kind::Restore,
                  FormatArgs(rb_confirm_you_asked_database_restoring, {database, backupFile}), QString()};
    switch (report.ask(question)) {
    case OperationReport::Answer::Yes:
        break;
    case OperationReport::Answer::No:
        return run.declined();
    case OperationReport::Answer::NobodyToAsk:
        // Nobody can agree to move an existing database aside: it stays as it is.
        return run.refuse(setAside ? restoretarget::databaseExistsMessage(database)
                                   : QStringLiteral("Personne n'est là pour confirmer la restauration : rien "
                                                    "n'a été modifié."));
    }
    // Said before anything starts: a database in use stays as it is. (Asked only once the user
    // has chosen: even a look at a database rewrites its header.)
    if (setAside) {
        if (const QString inUse = restoretarget::inUseReason(name, administratorParams()); !inUse.isEmpty())
            return run.refuse(inUse);
    }

    run.begin();
    QString source = backup;
    // One restore of a file at a time; what a killed one left goes, never what a running one
    // writes.
    std::optional<RestoreLock> restoreLock;
    std::optional<DatabaseSetAside> aside;
    bool cancelled = false;
    const auto restore = [&] {
        if (onThisComputer) {
            restoreLock.emplace(name);
            if (restoreLock->takenByAnother()) {
                run.error(FormatArgs(rb_restore_already_running, {name}));
                run.line(rb_restore_not_made);
                return false;
            }
            restoretarget::removeLeftoversBeside(name);
        }
        if (setAside && fileExists(name)) {
            aside.emplace(name, administratorParams(), asideTime);
            if (!aside->isAside()) {
                run.error(aside->problem());
                run.line(rb_restore_not_made);
                return false;
            }
            run.line(FormatArgs(rb_old_database_set_aside, {aside->keptName()}));
        }
        // The file may have appeared while the question was open.
        if (fileExists(name)) {
            run.error(restoretarget::databaseExistsMessage(database));
            run.line(rb_restore_not_made);
            return false;
        }
        if (throughLocalServices) {
            const Restored restored = restoreThroughLocalServices(run, source, name);
            cancelled = restored == Restored::Cancelled;
            return restored == Restored::Yes;
        }
        run.noteGbakUsed();
        const auto bytesRead = [&report](qint64 done, qint64 total) { report.bytesRead(done, total); };
        switch (RestoreFromThisComputer(source, name, run.toolLog(), run.stop(), bytesRead)) {
        case GbakRestoreResult::Restored:
            return true;
        case GbakRestoreResult::TargetExists:
            run.line(rb_errors_while_restoring);
            run.error(restoretarget::databaseExistsMessage(database));
            return false;
        case GbakRestoreResult::Failed:
            run.line(run.stopped() ? QString::fromUtf8(outcomeline::StoppedByUser)
                                   : rb_errors_while_restoring);
            return false;
        }
        return false;
    };
    // Brought back whole before anything is restored: a disk pulled out half-way through must
    // not end a restore half made.
    std::optional<QString> fetched;
    if (copyHereFirst) {
        const QString here = onThisComputer && QFileInfo(QFileInfo(name).absolutePath()).isDir()
                                 ? QFileInfo(name).absolutePath()
                                 : QDir::tempPath();
        run.line(QStringLiteral("Copie de la sauvegarde sur cet ordinateur avant la restauration..."));
        const secondplacecopy::Fetched copy = secondplacecopy::copyBack(
            backup, here, run.stop(), [&report](qint64 done, qint64 total) { report.bytesRead(done, total); },
            secondplacesettings::silenceLimitMs());
        if (copy.local.isEmpty()) {
            run.error(QStringLiteral("La sauvegarde %1 n'a pas pu être copiée sur cet ordinateur : %2.")
                          .arg(QDir::toNativeSeparators(backup), copy.reason));
            run.line(rb_restore_not_made);
            return run.finish(false);
        }
        fetched = copy.local;
        source = copy.local;
    }
    const bool restored = restore();
    if (fetched)
        QFile::remove(*fetched);
    if (restored) {
        run.line(rb_restore_ended);
        // What to do next: which name Lignorama opens, and where the old database is.
        if (aside) {
            aside->keep();
            run.line(FormatArgs(rb_restore_next_step_same_name, {name}));
            run.line(FormatArgs(rb_old_database_set_aside, {aside->keptName()}));
        } else {
            run.line(FormatArgs(rb_restore_next_step, {name}));
        }
    }
    // Whatever way the restore ended without success, the old database gets its name back, and
    // the log says so before the outcome line (whose reason stays the restore's own).
    if (!restored && aside && aside->isAside())
        report.line(putBackLine(*aside));
    return run.finish(restored, cancelled);
}
