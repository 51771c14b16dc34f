// The two operations of the main window: a backup of the chosen database into the backup
// file, and a restore of the backup file into a new database.
#include "app/tfmain.h"

#include "app/backupverificationstep.h"
#include "app/filenameedit.h"
#include "app/operationoutcome.h"
#include "app/operationpanel.h"
#include "app/operationsummary.h"
#include "dbaccess/openandcheck.h"
#include "dialogs/buttoncaption.h"
#include "dialogs/comboaddunique.h"
#include "dialogs/messagedialog.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "ops/backupnames.h"
#include "ops/backupreplacement.h"
#include "ops/backupwriterlock.h"
#include "ops/datedcopies.h"
#include "ops/failurereason.h"
#include "ops/gbakcommand.h"
#include "ops/gbakpath.h"
#include "ops/localdb/asiderestore.h"
#include "ops/localdb/backupheader.h"
#include "ops/localdb/backupsource.h"
#include "ops/localdb/interruptedrestore.h"
#include "ops/localdb/restoremarks.h"
#include "ops/localdb/restoretarget.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/operationchecks.h"
#include "ops/serverrestore.h"
#include "ops/serviceoutcome.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"
#include "settings/adminsettingsdialog.h"
#include "settings/onforminfoini.h"
#include "text/formatargs.h"
#include "text/trimmedtext.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>

#include <exception>
#include <optional>

using namespace u_restorestrings;

namespace {

bool fileExists(const QString& name) {
    const QFileInfo file(name);
    return !name.isEmpty() && file.exists() && !file.isDir();
}

// The text of an error that reached an operation's protected step.
template <typename Step> bool runProtected(Step step, QString& errorText) {
    try {
        step();
        return true;
    } catch (const EIBError& error) {
        errorText = error.Message();
    } catch (const std::exception& error) {
        errorText = QString::fromLocal8Bit(error.what());
    }
    return false;
}

QString absoluteFile(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The folder a backup goes into: its folder part, or the current folder for a bare file name.
QString backupFolderFor(const QString& backup) {
    const QString folder = platform::folderWithoutTrailingSeparator(backup, platform::nativePathStyle());
    return folder.isEmpty() ? QDir::toNativeSeparators(QDir::currentPath()) : folder;
}

// The attachment that asks whether another program has a database open: the window's own
// parameters with the administrator's password, so that a server that the client reaches for a
// local path answers too rather than refusing the login.
QStringList inUseCheckParams(QStringList params) {
    if (!params.filter(QRegularExpression(QStringLiteral("^password="))).isEmpty())
        return params;
    return params << QStringLiteral("password=") + AdminPassword();
}

// Gives the old database its name back; the log line that says so, or where it stays.
QString putBackLine(DatabaseSetAside& aside) {
    const QString problem = aside.putBack();
    return problem.isEmpty() ? FormatArgs(rb_old_database_put_back, {aside.database()})
                             : QString(problem).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// The end of a restore that moved the old database aside: kept aside after a success, given
// its name back otherwise; the log says which.
class PutBackUnlessRestored {
public:
    PutBackUnlessRestored(TFMain& window, std::optional<DatabaseSetAside>& aside, const bool& restored)
        : m_window(window), m_aside(aside), m_restored(restored) {}
    ~PutBackUnlessRestored() {
        if (!m_aside || !m_aside->isAside())
            return;
        if (m_restored) {
            m_aside->keep();
            return;
        }
        m_window.AppendLog(putBackLine(*m_aside));
    }
    PutBackUnlessRestored(const PutBackUnlessRestored&) = delete;
    PutBackUnlessRestored& operator=(const PutBackUnlessRestored&) = delete;

private:
    TFMain& m_window;
    std::optional<DatabaseSetAside>& m_aside;
    const bool& m_restored;
};

} // namespace

void TFMain::showError(const QString& text) {
    if (m_outcome)
        m_outcome->noteError(text);
    MessageDialog(text, MessageKind::Error, buttons({Cancel}), this, BoldText);
}

bool TFMain::confirm(const QString& question, const QString& warning) {
    if (warning.isEmpty())
        return MessageDialog(question, MessageKind::Confirmation, buttons({Yes, No}), this, BoldText) ==
               DialogResult::Yes;
    // The warning stands above the question, set apart, and the window starts on "Non": an Enter
    // pressed out of habit keeps the file the warning is about.
    MessageOptions options(BoldText);
    options.defaultAnswer = DialogResult::No;
    options.warningFirst = true;
    return MessageDialog(warning + QStringLiteral("\r\n\r\n") + question, MessageKind::Confirmation,
                         buttons({Yes, No}), this, options) == DialogResult::Yes;
}

void TFMain::AddBaseToHistory() {
    ComboAddUnique(edNomBase, edNomBase->currentText(), true);
}

bool TFMain::OpenLocalDatabase(const QString& name) {
    bool adminRights = true;
    return OpenAndCheckDatabase(*ibd_BASE, name, *IBT_BASE, QStringLiteral("utf8"), ConnectionUser,
                                ConnectionPassword, ConnectionRole, QStringLiteral("T_VERSION_BASE"),
                                adminRights, this);
}

bool TFMain::bothFieldsFilled(const QString& databaseText, const QString& backupText) {
    if (databaseText.isEmpty()) {
        showError(rb_database_not_defined);
        return false;
    }
    if (backupText.isEmpty()) {
        showError(rb_save_file_not_defined);
        return false;
    }
    return true;
}

void TFMain::clearLogForOperation() {
    MemoInfos->clear();
    // The lock disabled the log with everything else; it shows the progress, so it comes back.
    MemoInfos->setEnabled(true);
    Operation->begin();
    UIBRestore->setStopRequest(Operation->stopRequest());
}

LogSink TFMain::operationLog() {
    return LogSink(
        [this](const QString& line) {
            AppendLog(line);
            Operation->takeLine(line);
        },
        [this](const QStringList& lines) {
            AppendLogLines(lines);
            for (const QString& line : lines)
                Operation->takeLine(line);
        });
}

void TFMain::logFailure(const QString& errorLine) {
    AppendLog(Operation->stopped() ? QString::fromUtf8(operationpanel::StoppedByUser) : errorLine);
}

void TFMain::btnSauveClick() {
    const QString databaseText = edNomBase->currentText();
    const QString backupText = edNomSauv->fileName();
    if (!bothFieldsFilled(databaseText, backupText))
        return;
    const QString name = backupnames::absoluteName(TrimmedText(databaseText));
    const QString backup = backupnames::absoluteName(TrimmedText(backupText));
    if (const QString refusal = operationchecks::backupRefusal(name, backup); !refusal.isEmpty()) {
        showError(refusal);
        return;
    }
    if (!confirm(FormatArgs(rb_confirm_you_asked_database_saving, {databaseText, backupText}),
                 operationchecks::replacedBackupWarning(backup, name)))
        return;
    AddBaseToHistory();

    const OperationLock lock(*this);
    clearLogForOperation();
    // The engine resolves a relative name against its own working folder: the tools get the
    // full path, which also lets the previous backup be kept until the new one is complete.
    const QString written = absoluteFile(backup);
    OperationOutcome outcome(*this, failurereason::Operation::Backup, written);
    datedcopies::DatedCopies dated(written, seGarderSauvegardes->value());
    // Held until the dated copies are done with, after the end of the operation.
    std::optional<BackupWriterLock> writer;
    OperationEnd end(*Operation);
    ibd_BASE->setDatabaseName(name);
    const LogSink log = operationLog();
    end.after = [this, name, backup, &outcome, &dated](bool succeeded) {
        for (const QString& line : dated.finish(succeeded))
            AppendLog(line);
        const QString reason = outcome.finish(succeeded);
        summariseOperation(*this, QStringLiteral("Sauvegarde"), name, backup, succeeded, reason);
    };
    BackupVerification verification(*this, name);
    Operation->expectTables(verification.tableCount());
    const bool throughService = platform::isLocalDatabasePath(name, platform::nativePathStyle());
    const QString folder = backupFolderFor(backup);
    if (const QString problem = backupnames::makeFolderFor(written); !problem.isEmpty()) {
        showError(problem);
        return;
    }
    // Never two writers on one backup: another run's temporary file is not a leftover.
    if (writer.emplace(written); !writer->refusal().isEmpty()) {
        showError(writer->refusal());
        return;
    }
    if (!BackupReplacement(written).possible()) {
        showError(failurereason::backupPlaceRefusal(written, folder));
        return;
    }

    Operation->followWrittenBackup(written, expectedBackupBytes(written, name));
    if (throughService) {
        // A database that cannot be read (missing, no database, held by Lignorama) is said once,
        // in French, before the opening shows the engine's words.
        if (const QString problem = backupsource::problem(name, inUseCheckParams(ibd_BASE->Params()));
            !problem.isEmpty()) {
            showError(problem);
            return;
        }
        // The component writes a backup on this computer beside the previous one and replaces
        // it only once complete; it shows its own errors and returns normally, so its progress
        // window tells whether the backup was made.
        const ServiceOutcome outcome(*UIBRestore);
        QString errorText;
        UIBRestore->BeforeReplaceBackup = dated.after(verification.check());
        bool opened = false;
        const bool ran = runProtected(
            [&] {
                // The opening explains its own failure in its message window.
                opened = OpenLocalDatabase(name);
                if (opened)
                    UIBRestore->SaveDatabase(written);
            },
            errorText);
        UIBRestore->BeforeReplaceBackup = nullptr;
        if (!ran) {
            showError(failurereason::shownText(errorText, failurereason::Operation::Backup));
            return;
        }
        if (!opened) {
            m_outcome->noteError(QStringLiteral("la base de données n'a pas pu être ouverte."));
            return;
        }
        if (outcome.result() != ServiceOutcome::Succeeded) {
            logFailure(QString::fromUtf8(backuplog::ErrorsWhileSaving));
            verification.logProblem();
            m_outcome->noteVerificationProblem(verification.problem());
            return;
        }
    } else {
        outcome.noteGbakUsed();
        if (!BackupWithGbak(name, backup, log, Operation->stopRequest(), dated.after(verification.check()))) {
            logFailure(QString::fromUtf8(backuplog::ErrorsWhileSaving));
            verification.logProblem();
            m_outcome->noteVerificationProblem(verification.problem());
            return;
        }
    }
    // A tool that ends without error may still have written no usable backup.
    if (!backupheader::isGbakBackupFile(written)) {
        logFailure(QString::fromUtf8(backuplog::ErrorsWhileSaving));
        return;
    }
    end.succeeded = true;
    AppendLog(QString::fromUtf8(backuplog::SaveEnded));
    verification.logSuccess();
    outcome.noteVerified(verification.verified());
}

bool TFMain::chooseSetAside(const QString& databaseText, const QString& backupText, const QString& keptName) {
    const ButtonCaption setAside(Yes, rb_set_aside_and_restore);
    return MessageDialog(FormatArgs(rb_confirm_restore_setting_aside, {databaseText, backupText, keptName}),
                         MessageKind::Confirmation, buttons({Yes, Cancel}), this,
                         BoldText) == DialogResult::Yes;
}

void TFMain::settleInterruptedRestore() {
    const QString database = resolvedLocalName(TrimmedText(edNomBase->currentText()));
    const QStringList lines = interruptedrestore::settle(database, [this](const QString& question) {
        return MessageDialog(question, MessageKind::Confirmation, buttons({Yes, No}), this, BoldText) ==
               DialogResult::Yes;
    });
    if (!lines.isEmpty())
        AppendLogLines(lines);
}

void TFMain::btnRestoreClick() {
    const QString databaseText = edNomBase->currentText();
    const QString backupText = edNomSauv->fileName();
    if (!bothFieldsFilled(databaseText, backupText))
        return;
    if (!platform::containsSeparator(databaseText, platform::nativePathStyle())) {
        showError(FormatArgs(rb_database_to_restore_must_be_in_you_home, {databaseText}) + rb_keep_you_data);
        return;
    }
    const QString backup = TrimmedText(backupText);
    // A relative name is the file's full path for every tool: the engine would resolve it
    // against its own folder, and gbak would take "-x/..." for a switch.
    const QString name = resolvedLocalName(TrimmedText(databaseText));
    // Refused before any question: a backup that is not there, a target that is the backup.
    if (const QString refusal = operationchecks::restoreRefusal(backup, name); !refusal.isEmpty()) {
        showError(refusal);
        return;
    }
    // The restore works on the name without its surrounding blanks: that one must not exist
    // either, unless the user has it moved aside (a file of this computer only).
    const bool onThisComputer = platform::isLocalDatabasePath(name, platform::nativePathStyle());
    const bool setAside = fileExists(databaseText) || fileExists(name);
    if (setAside && (!onThisComputer || !fileExists(name))) {
        showError(restoretarget::databaseExistsMessage(databaseText));
        return;
    }
    // One question, which says what will become of an existing database.
    const QDateTime asideTime = QDateTime::currentDateTime();
    if (setAside ? !chooseSetAside(databaseText, backupText, asiderestore::asideNameFor(name, asideTime))
                 : !confirm(FormatArgs(rb_confirm_you_asked_database_restoring, {databaseText, backupText})))
        return;
    // Said before anything starts: a database in use stays as it is. (Asked only once the user
    // has chosen: even a look at a database rewrites its header.)
    if (setAside) {
        if (const QString inUse = restoretarget::inUseReason(name, inUseCheckParams(ibd_BASE->Params()));
            !inUse.isEmpty()) {
            showError(inUse);
            return;
        }
    }

    const OperationLock lock(*this);
    AddBaseToHistory();
    // Kept now rather than when the window closes: should the program be killed during the
    // restore, its next start shows this database and settles what the restore left. Settings
    // that cannot be written stop nothing.
    try {
        OnFormInfoIni->SaveFormState(this);
    } catch (...) {
    }
    clearLogForOperation();
    UIBRestore->setDatabase(ibd_BASE);
    if (ibd_BASE->Connected())
        ibd_BASE->Close();
    ibd_BASE->setDatabaseName(name);
    UIBRestore->setDatabaseName(name);
    // One restore of a file at a time; what a killed one left goes, never what a running one
    // writes.
    std::optional<RestoreLock> restoreLock;
    if (onThisComputer) {
        restoreLock.emplace(name);
        if (restoreLock->takenByAnother()) {
            showError(FormatArgs(rb_restore_already_running, {name}));
            AppendLog(rb_restore_not_made);
            return;
        }
        restoretarget::removeLeftoversBeside(name);
    }
    std::optional<DatabaseSetAside> aside;
    if (setAside && fileExists(name)) {
        aside.emplace(name, inUseCheckParams(ibd_BASE->Params()), asideTime);
        if (!aside->isAside()) {
            showError(aside->problem());
            AppendLog(rb_restore_not_made);
            return;
        }
        AppendLog(FormatArgs(rb_old_database_set_aside, {aside->keptName()}));
    }
    // The file may have appeared while the question was open.
    if (fileExists(name)) {
        showError(restoretarget::databaseExistsMessage(databaseText));
        AppendLog(rb_restore_not_made);
        if (aside)
            AppendLog(putBackLine(*aside));
        return;
    }
    // Whatever way the restore ends without success, the old database gets its name back, and
    // the log says so after the operation's own last line.
    bool restored = false;
    const PutBackUnlessRestored putBack(*this, aside, restored);
    OperationOutcome outcome(*this, failurereason::Operation::Restore, name);
    OperationEnd end(*Operation);
    end.after = [this, name, backup, &outcome](bool succeeded) {
        const QString reason = outcome.finish(succeeded);
        summariseOperation(*this, QStringLiteral("Restauration"), name, backup, succeeded, reason, &outcome);
    };

    if (FDatabaseOk && FAdminRights) {
        // The component restores a database of this computer into a temporary file and gives
        // it the target's name only once it is complete.
        const ServiceOutcome service(*UIBRestore);
        QString errorText;
        if (!runProtected([&] { UIBRestore->RestoreDatabaseInto(backup); }, errorText)) {
            showError(errorText);
            return;
        }
        switch (service.result()) {
        case ServiceOutcome::Succeeded:
            break;
        case ServiceOutcome::Failed:
            logFailure(rb_errors_while_restoring);
            return;
        case ServiceOutcome::NotRun:
            // No backup file chosen when the component asked for one: nothing was done.
            if (UIBRestore->restoreCancelled())
                outcome.noteCancelled();
            else // refused with the component's own message
                AppendLog(rb_restore_not_made);
            return;
        }
    } else {
        outcome.noteGbakUsed();
        const auto bytesRead = [this](qint64 done, qint64 total) { Operation->takeBytes(done, total); };
        switch (RestoreFromThisComputer(backup, name, operationLog(), Operation->stopRequest(), bytesRead)) {
        case GbakRestoreResult::Restored:
            break;
        case GbakRestoreResult::TargetExists:
            AppendLog(rb_errors_while_restoring);
            showError(restoretarget::databaseExistsMessage(databaseText));
            return;
        case GbakRestoreResult::Failed:
            logFailure(rb_errors_while_restoring);
            return;
        }
    }
    end.succeeded = true;
    restored = true;
    AppendLog(rb_restore_ended);
    // What to do next: which name Lignorama opens, and where the old database is.
    if (aside) {
        AppendLog(FormatArgs(rb_restore_next_step_same_name, {name}));
        AppendLog(FormatArgs(rb_old_database_set_aside, {aside->keptName()}));
    } else {
        AppendLog(FormatArgs(rb_restore_next_step, {name}));
    }
}

void TFMain::btnAdminSettingsClick() {
    TFAdminSettings::execute(this);
}
