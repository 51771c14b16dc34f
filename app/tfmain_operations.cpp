// The two operations of the main window: a backup of the chosen database into the backup
// file, and a restore of the backup file into a new database.
#include "app/tfmain.h"

#include "app/filenameedit.h"
#include "dbaccess/openandcheck.h"
#include "dialogs/comboaddunique.h"
#include "dialogs/formatargs.h"
#include "dialogs/messagedialog.h"
#include "dialogs/trimmedtext.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "ops/gbakcommand.h"
#include "ops/gbakpath.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/serviceoutcome.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/adminsettingsdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <exception>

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

} // namespace

void TFMain::showError(const QString& text) {
    MessageDialog(text, MessageKind::Error, buttons({Cancel}), this, BoldText);
}

bool TFMain::confirm(const QString& text) {
    return MessageDialog(text, MessageKind::Confirmation, buttons({Yes, No}), this, BoldText) ==
           DialogResult::Yes;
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
}

void TFMain::btnSauveClick() {
    const QString databaseText = edNomBase->currentText();
    const QString backupText = edNomSauv->fileName();
    if (!bothFieldsFilled(databaseText, backupText))
        return;
    if (!confirm(FormatArgs(rb_confirm_you_asked_database_saving, {databaseText, backupText})))
        return;
    AddBaseToHistory();

    const OperationLock lock(*this);
    clearLogForOperation();
    const QString name = TrimmedText(databaseText);
    ibd_BASE->setDatabaseName(name);
    const QString backup = TrimmedText(backupText);
    const LogSink log = logSink();

    if (platform::isLocalDatabasePath(name, platform::nativePathStyle())) {
        const QString folder = platform::folderWithoutTrailingSeparator(backup, platform::nativePathStyle());
        if (!QFileInfo(folder).isDir() && (folder.isEmpty() || !QDir().mkpath(folder))) {
            showError(FormatArgs(rb_cannot_save_directory_does_not_exists, {folder}));
            return;
        }
        // The component writes a backup on this computer beside the previous one and replaces
        // it only once complete; it shows its own errors and returns normally, so its progress
        // window tells whether the backup was made.
        const ServiceOutcome outcome(*UIBRestore);
        QString errorText;
        const bool ran = runProtected(
            [&] {
                OpenLocalDatabase(name);
                UIBRestore->SaveDatabase(backup);
            },
            errorText);
        if (!ran) {
            showError(errorText);
            return;
        }
        if (outcome.result() != ServiceOutcome::Succeeded) {
            AppendLog(QString::fromUtf8(backuplog::ErrorsWhileSaving));
            return;
        }
    } else if (!BackupWithGbak(name, backup, log)) {
        AppendLog(QString::fromUtf8(backuplog::ErrorsWhileSaving));
        return;
    }
    AppendLog(QString::fromUtf8(backuplog::SaveEnded));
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
    // The restore works on the name without its surrounding blanks: that one must not exist
    // either, or "-R O" would overwrite it.
    if (fileExists(databaseText) || fileExists(TrimmedText(databaseText))) {
        showError(FormatArgs(rb_database_to_restore_must_not_exist, {databaseText}) + rb_keep_you_data);
        return;
    }
    if (!confirm(FormatArgs(rb_confirm_you_asked_database_restoring, {databaseText, backupText})))
        return;

    const OperationLock lock(*this);
    AddBaseToHistory();
    clearLogForOperation();
    const QString backup = TrimmedText(backupText);
    UIBRestore->setDatabase(ibd_BASE);
    const QString name = TrimmedText(databaseText);
    if (ibd_BASE->Connected())
        ibd_BASE->Close();
    ibd_BASE->setDatabaseName(name);
    UIBRestore->setDatabaseName(name);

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
            AppendLog(rb_errors_while_restoring);
            return;
        case ServiceOutcome::NotRun:
            // Cancelled by the user, or refused with the component's own message: nothing
            // was restored, so nothing is reported as done.
            return;
        }
    } else if (!RestoreWithGbak(backup, name, logSink())) {
        AppendLog(rb_errors_while_restoring);
        return;
    }
    AppendLog(rb_restore_ended);
}

void TFMain::btnAdminSettingsClick() {
    TFAdminSettings::execute(this);
}
