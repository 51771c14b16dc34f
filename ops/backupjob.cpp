#include "ops/backupjob.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibtransaction.h"
#include "localdb/backupheader.h"
#include "localdb/backupsource.h"
#include "localdb/stoprequest.h"
#include "localdb/tiblocaldbsupport.h"
#include "ops/automaticbackup.h"
#include "ops/backupnames.h"
#include "ops/backuprecord.h"
#include "ops/backupreplacement.h"
#include "ops/backupverificationstep.h"
#include "ops/backupwriterlock.h"
#include "ops/databasefingerprint.h"
#include "ops/datedcopies.h"
#include "ops/followinghash.h"
#include "ops/gbakpath.h"
#include "ops/jobservices.h"
#include "ops/meanwhile.h"
#include "ops/operationchecks.h"
#include "ops/operationrun.h"
#include "ops/outcomeline.h"
#include "ops/secondplacecopy.h"
#include "ops/secondplacesettings.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"
#include "text/trimmedtext.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <exception>
#include <optional>

namespace {

QString absoluteFile(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The folder a backup goes into: its folder part, or the current folder for a bare file name.
QString backupFolderFor(const QString& backup) {
    const QString folder = platform::folderWithoutTrailingSeparator(backup, platform::nativePathStyle());
    return folder.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : folder;
}

// The backup of a database of this computer, through the services of the in-process engine,
// which write it beside the previous backup and replace that one only once the new one is
// complete and passes `check`. heldCounter: the database's attachment counter read before its
// attachment closed, when this process's engine held it alone (see databasefingerprint).
bool backupThroughService(OperationRun& run, const QString& database, const QString& backupFile,
                          const BackupWriting& writing, const BackupCheck& check,
                          std::optional<quint64>& heldCounter) {
    TIBDatabase connection;
    TIBTransaction transaction;
    connection.setDefaultTransaction(&transaction);
    connection.setDatabaseName(database);
    connection.Params() << administratorParams();
    TIBLocalDBSupport support;
    // The user knows the backup by its own name, not by the temporary one the service writes.
    const QString folder = QFileInfo(backupFile).absolutePath() + QLatin1Char('/');
    const QString temporary = QRegularExpression::escape(QDir::toNativeSeparators(
                                  folder + QLatin1Char('.') + QFileInfo(backupFile).fileName())) +
                              QStringLiteral("\\.en-cours-[0-9a-z]+");
    const JobServices shown(run, support, temporary, backupFile);
    support.setStopRequest(run.stop());
    support.OnGetDatabaseName = [database](QString& path) { path = database; };
    support.setDatabase(&connection);
    support.OnBackupWriting = writing;
    support.BeforeReplaceBackup = check;
    QString thrown;
    try {
        // The attachment off the window's thread; the engine's error is raised here.
        std::exception_ptr failure;
        meanwhile::run([&] {
            try {
                connection.Open();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
        support.SaveDatabase(backupFile);
        const bool made = support.lastServiceSucceeded();
        if (made)
            heldCounter = databasefingerprint::counterWhileHeldAlone(connection, database);
        connection.Close();
        return made;
    } catch (const EIBError& failure) {
        thrown = failurereason::shownText(failure.Message(), failurereason::Operation::Backup);
    } catch (const std::exception& failure) {
        thrown = QString::fromLocal8Bit(failure.what());
    }
    run.error(thrown);
    return false;
}

// The record of the new backup, once it is in place: a crash before it is written leaves the
// previous backup's record, whose SHA-256 is not the new backup's, never a record that calls
// the new backup verified without reason. Empty when written, otherwise a line for the log.
// sha256: the backup's, taken while it was written; empty: it is read again.
QString writeRecord(const QString& backupFile, const QString& database, bool throughServices,
                    const backupheader::BackupHeader& header, const BackupVerification& verification,
                    const std::optional<databasefingerprint::Fingerprint>& databaseState,
                    const QString& sha256) {
    backuprecord::Record record;
    record.databaseState = databaseState;
    record.made = QDateTime::currentDateTime();
    record.database = database;
    record.way = throughServices ? QStringLiteral("services") : QStringLiteral("gbak");
    record.size = QFileInfo(backupFile).size();
    QString problem;
    record.sha256 = sha256.isEmpty() ? backuprecord::sha256Meanwhile(backupFile, &problem) : sha256;
    record.formatVersion = header.formatVersion;
    record.engineVersion = verification.engineVersion();
    record.rows = verification.counts();
    record.verification = verification.verification();
    if (record.verification)
        record.verification->headerRead = true;
    if (problem.isEmpty())
        problem = backuprecord::write(backupFile, record);
    else
        backuprecord::remove(backupFile); // the previous backup's record is not this one's
    return problem.isEmpty() ? QString() : backuprecord::notWrittenLine(problem);
}

// When the backup whose state of the database is still the database's own was made: that
// backup is verified and its bytes are those verified. None when anything is less sure, or the
// database is on a server (its file cannot be looked at from here).
std::optional<QDateTime> unchangedSince(const QString& database, const QString& backup) {
    if (!platform::isLocalDatabasePath(database, platform::nativePathStyle()) || !QFileInfo(backup).isFile())
        return std::nullopt;
    const std::optional<backuprecord::Record> record = backuprecord::read(backup).record;
    if (!record || !record->databaseState || record->database != database)
        return std::nullopt;
    if (backuprecord::verdictOf(backup, record).state != backuprecord::State::Verified)
        return std::nullopt;
    if (!databasefingerprint::stillIn(database, *record->databaseState))
        return std::nullopt;
    return record->made;
}

// Whether a later run will ask whether the database changed since this backup: this run asks it
// itself, or the automatic backup that asks it makes this very backup. Only then is the
// database's state worth taking (its whole file read once more after the backup).
bool databaseStateWanted(const QString& database, const QString& writtenBackup, bool onlyIfChanged) {
    if (onlyIfChanged)
        return true;
    const schedule::Schedule automatic = automaticbackup::saved();
    return automatic.frequency != schedule::Frequency::Off && automatic.onlyIfChanged &&
           backupnames::absoluteName(TrimmedText(automatic.database)) == database &&
           absoluteFile(backupnames::absoluteName(TrimmedText(automatic.backupFile))) == writtenBackup;
}

// Why the database cannot be read, empty when it can. The engine's attachment takes a moment:
// it is made off the window's thread.
QString readableProblem(const QString& database) {
    const QStringList params = administratorParams();
    QString problem;
    meanwhile::run([&] { problem = backupsource::problem(database, params); });
    return problem;
}

// Why the database cannot be read now, empty when it can: one that another program holds is
// tried again `retries` more times, pauseMs apart (a stop ends the wait).
QString sourceProblem(OperationRun& run, const QString& database, int retries, int pauseMs) {
    QString problem = readableProblem(database);
    for (int attempt = 1; attempt <= retries && !problem.isEmpty(); ++attempt) {
        if (failurereason::causeOf(problem, failurereason::Operation::Backup) !=
                failurereason::Cause::FileInUse ||
            run.stopped())
            return problem;
        run.line(
            QStringLiteral("La base de données est ouverte par un autre programme : nouvel essai dans %1 "
                           "(essai %2 sur %3).")
                .arg(elapsedText(pauseMs))
                .arg(attempt + 1)
                .arg(retries + 1));
        QEventLoop pause;
        QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
        if (StopRequest* const stop = run.stop())
            QObject::connect(stop, &StopRequest::raisedNow, &pause, &QEventLoop::quit);
        pause.exec();
        if (run.stopped())
            return problem;
        problem = readableProblem(database);
    }
    if (!problem.isEmpty() && retries > 0 &&
        failurereason::causeOf(problem, failurereason::Operation::Backup) == failurereason::Cause::FileInUse)
        problem =
            QStringLiteral("La base de données était encore ouverte par un autre programme après %1 essais "
                           "en %2 : la sauvegarde n'a pas été faite.\r\n")
                .arg(retries + 1)
                .arg(elapsedText(qint64(retries) * pauseMs)) +
            problem;
    return problem;
}

} // namespace

OperationResult BackupJob::run(OperationReport& report) const {
    using namespace u_restorestrings;
    const QString name = backupnames::absoluteName(TrimmedText(database));
    const QString backup = backupnames::absoluteName(TrimmedText(backupFile));
    // The engine resolves a relative name against its own working folder: the tools get the
    // full path, which also lets the previous backup be kept until the new one is complete.
    const QString written = absoluteFile(backup);
    OperationRun run(report, failurereason::Operation::Backup, name, backup, written);
    if (const QString refusal = operationchecks::backupRefusal(name, backup); !refusal.isEmpty())
        return run.refuse(refusal);
    const QString warning = operationchecks::replacedBackupWarning(backup, name);
    switch (report.ask({OperationReport::Question::Kind::Backup,
                        FormatArgs(rb_confirm_you_asked_database_saving, {database, backupFile}), warning})) {
    case OperationReport::Answer::Yes:
        break;
    case OperationReport::Answer::No:
        return run.declined();
    case OperationReport::Answer::NobodyToAsk:
        return run.refuse(warning +
                          QStringLiteral("\nSans fenêtre, ce fichier n'est pas remplacé : choisissez un "
                                         "autre fichier de sauvegarde."));
    }

    run.begin();
    // Before anything reads the database through the engine: an attachment changes its file.
    if (onlyIfChanged) {
        if (const std::optional<QDateTime> since = unchangedSince(name, written))
            return run.finishUnchanged(*since);
    }
    StopRequest* const stop = run.stop();
    datedcopies::DatedCopies dated(written, keep);
    // Held until the dated copies are done with.
    std::optional<BackupWriterLock> writer;
    BackupVerification verification(
        verify, name, [&run](const QString& line) { run.line(line); }, stop, &report);
    report.expectTables(verification.tableCount());
    const auto failed = [&](const QString& errorLine) {
        run.line(run.stopped() ? QString::fromUtf8(outcomeline::StoppedByUser) : errorLine);
        return false;
    };
    const auto write = [&] {
        if (const QString problem = backupnames::makeFolderFor(written); !problem.isEmpty()) {
            run.error(problem);
            return false;
        }
        // Never two writers on one backup: another run's temporary file is not a leftover.
        if (writer.emplace(written); !writer->refusal().isEmpty()) {
            run.error(writer->refusal());
            return false;
        }
        if (!BackupReplacement(written).possible()) {
            run.error(failurereason::backupPlaceRefusal(written, backupFolderFor(backup)));
            return false;
        }
        report.followWrittenBackup(written, name);
        // The new backup's SHA-256 is taken while it is written, finished once the writer is done
        // and before anything else reads the backup.
        std::optional<FollowingHash> following;
        QString sha256;
        const BackupWriting writing = [&following](const QString& file) { following.emplace(file); };
        const BackupCheck checks = dated.after(verification.check());
        const BackupCheck check = [&](const QString& file, const QStringList& toolLines) {
            if (following)
                meanwhile::run([&] { sha256 = following->finish(); });
            return checks(file, toolLines);
        };
        bool made = false;
        std::optional<quint64> heldCounter;
        const bool throughServices = platform::isLocalDatabasePath(name, platform::nativePathStyle());
        if (throughServices) {
            // A database that cannot be read (missing, no database, held by Lignorama) is said
            // once, in French, before the engine's words.
            if (const QString problem = sourceProblem(run, name, whileInUse.retries, whileInUse.pauseMs);
                !problem.isEmpty()) {
                run.error(problem);
                return false;
            }
            made = backupThroughService(run, name, written, writing, check, heldCounter);
        } else {
            run.noteGbakUsed();
            made = BackupWithGbak(name, backup, run.toolLog(), stop, check, writing);
        }
        if (!made) {
            failed(QString::fromUtf8(backuplog::ErrorsWhileSaving));
            verification.logProblem();
            run.noteVerificationProblem(verification.problem());
            return false;
        }
        // A tool that ends without error may still have written no usable backup.
        const std::optional<backupheader::BackupHeader> header = backupheader::readBackupHeader(written);
        if (!header)
            return failed(QString::fromUtf8(backuplog::ErrorsWhileSaving));
        // Taken at once after the backup's attachment closed, before anything else may open it.
        std::optional<databasefingerprint::Fingerprint> databaseState;
        if (heldCounter && databaseStateWanted(name, written, onlyIfChanged))
            databaseState = databasefingerprint::settled(name, *heldCounter);
        if (const QString problem =
                writeRecord(written, name, throughServices, *header, verification, databaseState, sha256);
            !problem.isEmpty())
            run.line(problem);
        run.line(QString::fromUtf8(backuplog::SaveEnded));
        verification.logSuccess();
        run.noteVerified(verification.verified());
        return true;
    };
    const bool succeeded = write();
    run.lines(dated.finish(succeeded, verification.verified()));
    if (succeeded && copyTo.wanted()) {
        // The backup is in place and stays whatever happens now; the copy can be stopped alone.
        if (stop)
            stop->reopen();
        const secondplacecopy::Result copy = secondplacecopy::copy(
            written, copyTo, verification.verified(), stop, [&run](const QString& text) { run.line(text); },
            [&report](qint64 done, qint64 total) { report.bytesRead(done, total); },
            secondplacesettings::silenceLimitMs());
        if (stop)
            stop->settle();
        if (copy.copied)
            secondplacesettings::noteGoodCopy(QDateTime::currentDateTime());
        run.noteCopy(copy.summary);
    }
    return run.finish(succeeded);
}
