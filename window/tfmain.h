#pragma once

#include "ops/logsink.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class LogKeeper;
class OperationPanel;
class QCheckBox;
class QComboBox;
class QFileDialog;
class ServiceWindows;
class QLabel;
class QSpinBox;
class QPlainTextEdit;
class QTextEdit;
class QPushButton;
class QToolButton;
class TClickablePicture;
class TFileNameEdit;
class TLastBackupLabel;
class TLastCopyLabel;
class TAutomaticBackupLabel;
class TPicture;
class TIBDatabase;
class TIBLocalDBSupport;
class TIBTransaction;
class TOnFormInfoIni;

// The program's one window: names the database and the backup file, starts a backup or a
// restore, and keeps a log of what the program does. Each time a database is chosen it is
// opened and checked once; the outcome decides how a restore is done.
class TFMain : public QWidget {
    Q_OBJECT

public:
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // The controls, from top to bottom; each one's object name is its member name.
    QWidget* PanInfos;
    TPicture* IATitle1;
    QToolButton* btnAdminSettings;
    QTextEdit* MemoEntete;
    QWidget* Panel1;
    TClickablePicture* imInfos;
    QLabel* LabelBase;
    QComboBox* edNomBase;
    QToolButton* btnSelectBase;
    QWidget* Panel2;
    QLabel* Label1;
    TFileNameEdit* edNomSauv;
    // After the backup field's browse button: the list of that file's backups and dated copies.
    QToolButton* btnSauvegardes;
    // When the backup file was written, under the backup field.
    TLastBackupLabel* lbDerniereSauvegarde;
    // Under it: the last copy off this computer, and the button that chooses where it goes.
    TLastCopyLabel* lbDerniereCopie;
    QToolButton* btnCopieAilleurs;
    // Under it: the automatic backup, its next run and its last run's outcome, and the button
    // that sets it up.
    TAutomaticBackupLabel* lbSauvegardeAuto;
    QToolButton* btnSauvegardeAuto;
    QCheckBox* cbFichierLocal;
    QCheckBox* cbVerifierSauvegarde;
    // "Garder aussi les N sauvegardes précédentes": the dated copies kept besides the backup; 0
    // keeps none.
    QLabel* LabelGarder;
    QSpinBox* seGarderSauvegardes;
    QLabel* LabelGarderFin;
    // Or the copies kept by the calendar (every copy of the last days, then one a week, a month,
    // a year), in place of the number.
    QCheckBox* cbGarderCalendrier;
    QWidget* Panel3;
    TPicture* Image1;
    QWidget* Panel4;
    QPlainTextEdit* MemoInfos;
    QWidget* Panel5;
    // Save the whole log as a text file (Ctrl+S), copy it to the clipboard (Ctrl+Maj+C).
    QPushButton* btnEnregistrerJournal;
    QPushButton* btnCopierJournal;
    QPushButton* btnRestore;
    QPushButton* btnSauve;
    QPushButton* btnQuitter;
    // The database selection dialog last shown; none before the first selection (a file
    // dialog is a third of the window's construction).
    QFileDialog* OpenDialog = nullptr;
    // The progress, the time spent and the stop button of the running operation.
    OperationPanel* Operation;

    // The connection to the chosen database and its transaction; the local database support
    // that backs it up and restores it through the server's services; the component that keeps
    // the window's placement and field values in the settings file.
    TIBDatabase* ibd_BASE;
    TIBTransaction* IBT_BASE;
    TIBLocalDBSupport* UIBRestore;
    TOnFormInfoIni* OnFormInfoIni;

    // What the user sees of the local services at work (their progress windows among others).
    ServiceWindows* serviceWindows() const { return m_serviceWindows; }

    // The outcome of the last check of the chosen database.
    bool databaseOk() const { return FDatabaseOk; }
    bool adminRights() const { return FAdminRights; }
    // An operation is running: the window refuses to close.
    bool busy() const { return FBusy; }

    // Opens and checks the database named in the database field, when it is a file on this
    // computer, and remembers the outcome.
    void CheckSelectedDatabase();

    // The operation lock: disables every enabled control and shows the hourglass, then puts
    // everything back exactly as it was.
    void DisableWindowControls();
    void RestoreWindowControls();

    // One line, or many lines at once, at the end of the log. The log shows the last
    // LogMaximumLines lines; every line since it was last cleared is kept in a temporary file,
    // for "Enregistrer le journal...". logSink() hands a tool's lines to these two.
    void AppendLog(const QString& line);
    void AppendLogLines(const QStringList& lines);
    LogSink logSink();
    static constexpr int LogMaximumLines = 10000;

    // At the program's start: the next show step paints the window first and checks the
    // database just after, under the busy cursor, so that the window is up at once. Later
    // show steps check before the window appears.
    void checkAfterFirstPaint() { m_checkAfterFirstPaint = true; }

    // The path of every attachment: the text of the database field without surrounding
    // blanks, the name the operations work on.
    QString UIBRestoreGetDatabaseName() const;

public slots:
    void edNomBaseCloseUp();
    void btnSelectBaseClick();
    void btnSauveClick();
    void btnRestoreClick();
    void btnSauvegardesClick();
    void btnSauvegardeAutoClick();
    void btnQuitterClick();
    void imInfosClick();
    void btnAdminSettingsClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class OperationLock;
    friend class LogActions;
    class Report;

    void buildControls();
    void readLignoramaRegistry();
    // The show step's check of the database, with the first run's hint when none is known.
    void checkShownDatabase();
    // A database was chosen: the backup field follows it unless the user named the backup.
    void followChosenDatabase();
    QFileDialog* newOpenDialog(const QString& folder);
    QWidget* addControl(QWidget* control, const char* name);
    void showError(const QString& text);
    // Yes to a question; a warning about it is shown first and makes "Non" the default answer.
    bool confirm(const QString& question, const QString& warning = QString());
    // Both operations refuse, with their message, a field left empty (as typed).
    bool bothFieldsFilled(const QString& databaseText, const QString& backupText);
    // What a restore of the chosen database killed half-way left: the old database is offered
    // its name back, the log says what was found.
    void settleInterruptedRestore();
    // The restore of a backup file into the database of the database field: the backup field's
    // own, or one chosen in the list of backups (the field keeps its name: the next backup still
    // goes there).
    void restoreFrom(const QString& backupFile);
    // The proof that a backup file chosen in the list still restores, with the record updated.
    void verifyBackupFile(const QString& backupFile);
    void AddBaseToHistory();
    void clearLogForOperation();
    // The log of a running operation: the window's log, and the progress it reads from the lines.
    LogSink operationLog();

    bool FDatabaseOk = false;
    bool FAdminRights = false;
    bool FBusy = false;
    // The controls the current operation disabled; none outside an operation.
    std::optional<QList<QPointer<QWidget>>> FDisabledControls;
    // The screen cursor before the operation: none stands for the normal cursor.
    std::optional<Qt::CursorShape> FSavedCursor;
    // The control that had the focus when the operation started: it gets it back at the end.
    QPointer<QWidget> m_focusBeforeLock;

    // Every control of the window in creation order: what the lock walks through.
    QList<QWidget*> m_controls;

    // The database the backup field's proposed name was made for.
    QString m_followedDatabase;

    bool m_checkAfterFirstPaint = false;
    // The check of the show step waits for the window's first paint.
    bool m_checkWaitsForPaint = false;
    std::optional<Qt::CursorShape> m_cursorBeforeCheck;

    // The whole log, beyond the lines the window keeps.
    std::unique_ptr<LogKeeper> m_logKeeper;
    // What the user sees of the local services at work: their progress windows, followed by the
    // panel, and their messages.
    ServiceWindows* m_serviceWindows = nullptr;
};

// The operation bracket: locks the window and marks it busy; whatever way the operation
// ends, clears the mark and unlocks.
class OperationLock {
public:
    explicit OperationLock(TFMain& window);
    ~OperationLock();
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

private:
    TFMain& m_window;
};
