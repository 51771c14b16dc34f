// The two operations of the main window: a backup of the chosen database into the backup file,
// and a restore of the backup file into a new database. The jobs below the window do the work;
// the window shows what they report and asks the user their questions.
#include "window/tfmain.h"

#include "dialogs/buttoncaption.h"
#include "dialogs/comboaddunique.h"
#include "dialogs/dialogtime.h"
#include "dialogs/messagedialog.h"
#include "driver/ibdatabase.h"
#include "localdb/interruptedrestore.h"
#include "ops/backupjob.h"
#include "ops/backupnames.h"
#include "ops/gbakcommand.h"
#include "ops/keepingsettings.h"
#include "ops/restorejob.h"
#include "ops/secondplacesettings.h"
#include "ops/verifyfilejob.h"
#include "resources/u_restorestrings.h"
#include "servicewindows/servicewindows.h"
#include "settings/adminsettingsdialog.h"
#include "settings/onforminfoini.h"
#include "text/trimmedtext.h"
#include "window/backuplistwindow.h"
#include "window/filenameedit.h"
#include "window/operationpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <optional>

using namespace u_restorestrings;

// The window as the front end of one job: its log, its message windows and questions, its lock
// and its panel.
class TFMain::Report : public OperationReport {
public:
    // begins: what the window does once the questions are answered, before it locks.
    Report(TFMain& window, std::function<void()> begins) : m_window(window), m_begins(std::move(begins)) {}

    void line(const QString& text) override { m_window.AppendLog(text); }
    LogSink toolLog() override { return m_window.operationLog(); }
    void error(const QString& text) override { m_window.showError(text); }

    Answer ask(const Question& question) override {
        if (question.kind != Question::Kind::RestoreSettingAside)
            return m_window.confirm(question.text, question.warning) ? Answer::Yes : Answer::No;
        const ButtonCaption setAside(Yes, rb_set_aside_and_restore);
        return MessageDialog(question.text, MessageKind::Confirmation, buttons({Yes, Cancel}), &m_window,
                             BoldText) == DialogResult::Yes
                   ? Answer::Yes
                   : Answer::No;
    }

    void begins() override {
        if (m_begins)
            m_begins();
        m_lock.emplace(m_window);
        m_window.clearLogForOperation();
    }
    void ends(const OperationResult& result) override {
        if (!result.begun)
            return;
        m_window.Operation->finish(result.succeeded());
        if (result.succeeded())
            m_window.Operation->announceSuccess(result.outcomeLine);
        m_lock.reset();
    }

    StopRequest* stopRequest() override { return m_window.Operation->stopRequest(); }
    ServiceFrontEnd* services() override { return m_window.m_serviceWindows; }
    qint64 answeringMs() const override { return DialogTime::totalMs(); }

    void expectTables(int tables) override { m_window.Operation->expectTables(tables); }
    void followWrittenBackup(const QString& backupFile, const QString& database) override {
        m_window.Operation->followWrittenBackup(backupFile, expectedBackupBytes(backupFile, database));
    }
    void verificationBegins(int tables) override { m_window.Operation->beginVerification(tables); }
    void progressLine(const QString& text) override { m_window.Operation->takeLine(text); }
    void bytesRead(qint64 done, qint64 total) override { m_window.Operation->takeBytes(done, total); }

private:
    TFMain& m_window;
    std::function<void()> m_begins;
    std::optional<OperationLock> m_lock;
};

void TFMain::showError(const QString& text) {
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

void TFMain::btnSauveClick() {
    BackupJob job;
    job.database = edNomBase->currentText();
    job.backupFile = edNomSauv->fileName();
    if (!bothFieldsFilled(job.database, job.backupFile))
        return;
    job.verify = cbVerifierSauvegarde->isChecked();
    job.keep.count = seGarderSauvegardes->value();
    job.keep.byCalendar = cbGarderCalendrier->isChecked();
    if (job.keep.byCalendar)
        job.keep.calendar = keepingsettings::saved();
    job.copyTo = secondplacesettings::saved();
    Report report(*this, [this] { AddBaseToHistory(); });
    job.run(report);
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
    restoreFrom(edNomSauv->fileName());
}

void TFMain::restoreFrom(const QString& backupFile) {
    RestoreJob job;
    job.database = edNomBase->currentText();
    job.backupFile = backupFile;
    if (!bothFieldsFilled(job.database, job.backupFile))
        return;
    // The database the window checked decides the way: the services when it is a database of
    // this computer that the administrator could open.
    job.throughLocalServices = FDatabaseOk && FAdminRights;
    job.copyHereFirst = secondplacesettings::holds(backupnames::absoluteName(TrimmedText(job.backupFile)));
    const QString name = resolvedLocalName(TrimmedText(job.database));
    Report report(*this, [this, name] {
        AddBaseToHistory();
        // Kept now rather than when the window closes: should the program be killed during the
        // restore, its next start shows this database and settles what the restore left.
        // Settings that cannot be written stop nothing.
        try {
            OnFormInfoIni->SaveFormState(this);
        } catch (...) {
        }
        // The window's own attachment would hold the database the restore replaces.
        if (ibd_BASE->Connected())
            ibd_BASE->Close();
        ibd_BASE->setDatabaseName(name);
    });
    job.run(report);
}

void TFMain::verifyBackupFile(const QString& backupFile) {
    VerifyFileJob job;
    job.backupFile = backupFile;
    Report report(*this, nullptr);
    job.run(report);
}

void TFMain::btnSauvegardesClick() {
    const QString backupFile = edNomSauv->fileName();
    if (TrimmedText(backupFile).isEmpty()) {
        showError(rb_save_file_not_defined);
        return;
    }
    TBackupListWindow list(backupnames::absoluteName(TrimmedText(backupFile)), this);
    list.exec();
    switch (list.action()) {
    case TBackupListWindow::Action::Verify:
        verifyBackupFile(list.chosenBackup());
        break;
    case TBackupListWindow::Action::Restore:
        restoreFrom(list.chosenBackup());
        break;
    case TBackupListWindow::Action::None:
        break;
    }
}

void TFMain::btnAdminSettingsClick() {
    TFAdminSettings::execute(this);
}
