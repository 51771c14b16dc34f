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
#include "dialogs/formatargs.h"
#include "dialogs/messagedialog.h"
#include "dialogs/trimmedtext.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "ops/backupreplacement.h"
#include "ops/datedcopies.h"
#include "ops/failurereason.h"
#include "ops/gbakcommand.h"
#include "ops/gbakpath.h"
#include "ops/localdb/asiderestore.h"
#include "ops/localdb/backupheader.h"
#include "ops/localdb/restoretarget.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/operationchecks.h"
#include "ops/serverrestore.h"
#include "ops/serviceoutcome.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"
#include "settings/adminsettingsdialog.h"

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
    const QString name = TrimmedText(databaseText);
    const QString backup = TrimmedText(backupText);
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
    if (throughService && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        showError(FormatArgs(rb_cannot_save_directory_does_not_exists, {folder}));
        return;
    }
    restoretarget::removeLeftoversBeside(written);
    if (!BackupReplacement(written).possible()) {
        showError(FormatArgs(rb_cannot_create_file_in_save_directory, {folder}));
        return;
    }

    Operation->followWrittenBackup(written, expectedBackupBytes(written, name));
    if (throughService) {
        // The component writes a backup on this computer beside the previous one and replaces
        // it only once complete; it shows its own errors and returns normally, so its progress
        // window tells whether the backup was made.
        const ServiceOutcome outcome(*UIBRestore);
        QString errorText;
        UIBRestore->BeforeReplaceBackup = dated.after(verification.check());
        const bool ran = runProtected(
            [&] {
                OpenLocalDatabase(name);
                UIBRestore->SaveDatabase(written);
            },
            errorText);
        UIBRestore->BeforeReplaceBackup = nullptr;
        if (!ran) {
            showError(errorText);
            return;
        }
        if (outcome.result() != ServiceOutcome::Succeeded) {
            logFailure(QString::fromUtf8(backuplog::ErrorsWhileSaving));
            verification.logProblem();
            return;
        }
    } else {
        outcome.noteGbakUsed();
        if (!BackupWithGbak(name, backup, log, Operation->stopRequest(), dated.after(verification.check()))) {
            logFailure(QString::fromUtf8(backuplog::ErrorsWhileSaving));
            verification.logProblem();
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

bool TFMain::chooseSetAside(const QString& databaseText) {
    const ButtonCaption setAside(Yes, rb_set_aside_and_restore);
    return MessageDialog(restoretarget::databaseExistsMessage(databaseText), MessageKind::Error,
                         buttons({Yes, Cancel}), this, BoldText) == DialogResult::Yes;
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
    const QString name = TrimmedText(databaseText);
    // The restore works on the name without its surrounding blanks: that one must not exist
    // either, unless the user has it moved aside (a file of this computer only).
    bool setAside = false;
    if (fileExists(databaseText) || fileExists(name)) {
        if (!platform::isLocalDatabasePath(name, platform::nativePathStyle()) || !fileExists(name)) {
            showError(restoretarget::databaseExistsMessage(databaseText));
            return;
        }
        if (!chooseSetAside(databaseText))
            return;
        setAside = true;
    }
    if (const QString refusal = operationchecks::restoreRefusal(backup, name); !refusal.isEmpty()) {
        showError(refusal);
        return;
    }
    // Said before the confirmation: a database in use stays as it is.
    if (setAside) {
        if (const QString inUse = restoretarget::inUseReason(name, inUseCheckParams(ibd_BASE->Params()));
            !inUse.isEmpty()) {
            showError(inUse);
            return;
        }
    }
    if (!confirm(FormatArgs(rb_confirm_you_asked_database_restoring, {databaseText, backupText})))
        return;

    const OperationLock lock(*this);
    AddBaseToHistory();
    clearLogForOperation();
    UIBRestore->setDatabase(ibd_BASE);
    if (ibd_BASE->Connected())
        ibd_BASE->Close();
    ibd_BASE->setDatabaseName(name);
    UIBRestore->setDatabaseName(name);
    restoretarget::removeLeftoversBeside(name);
    std::optional<DatabaseSetAside> aside;
    if (setAside && fileExists(name)) {
        aside.emplace(name, inUseCheckParams(ibd_BASE->Params()), QDateTime::currentDateTime());
        if (!aside->isAside()) {
            showError(aside->problem());
            AppendLog(rb_restore_not_made);
            return;
        }
        AppendLog(FormatArgs(rb_old_database_set_aside, {aside->keptName()}));
    }
    // The file may have appeared while the confirmation was open.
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
    const bool onThisComputer = platform::isLocalDatabasePath(name, platform::nativePathStyle());
    OperationOutcome outcome(*this, failurereason::Operation::Restore,
                             onThisComputer ? absoluteFile(name) : name);
    OperationEnd end(*Operation);
    end.after = [this, name, backup, &outcome](bool succeeded) {
        const QString reason = outcome.finish(succeeded);
        summariseOperation(*this, QStringLiteral("Restauration"), name, backup, succeeded, reason);
    };

    if (FDatabaseOk && FAdminRights) {
        // The component restores a database of this computer into a temporary file and gives
        // it the target's name only once it is complete.
        const ServiceOutcome outcome(*UIBRestore);
        QString errorText;
        if (!runProtected([&] { UIBRestore->RestoreDatabaseInto(backup); }, errorText)) {
            showError(errorText);
            return;
        }
        switch (outcome.result()) {
        case ServiceOutcome::Succeeded:
            break;
        case ServiceOutcome::Failed:
            logFailure(rb_errors_while_restoring);
            return;
        case ServiceOutcome::NotRun:
            // Cancelled by the user, or refused with the component's own message.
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
}

void TFMain::btnAdminSettingsClick() {
    TFAdminSettings::execute(this);
}
