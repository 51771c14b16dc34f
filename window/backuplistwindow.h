#pragma once

#include "ops/backuphistory.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QLayout;
class QPushButton;
class QThread;
class QTreeWidget;

// "Sauvegardes de cette base": the backup and its dated copies, newest first, each with its
// date, its age, its size, what its bytes say against its record, and whether it is kept for
// good. The bytes of large backups take seconds to read: a thread of the window's own reads
// them one after the other and each row shows its verdict as it comes, while the user can
// already choose. Keeping a copy and opening the folder are done here; a verification or a
// restore closes the window with the chosen backup, and the main window runs the job.
class TBackupListWindow : public QDialog {
    Q_OBJECT

public:
    enum class Action { None, Verify, Restore };

    // backupFile: the backup file's full name, as the jobs use it.
    explicit TBackupListWindow(const QString& backupFile, QWidget* owner = nullptr);
    ~TBackupListWindow() override;

    // What the user chose, once the window is closed, and for which backup.
    Action action() const { return m_action; }
    QString chosenBackup() const { return m_chosen; }

    // The columns of the table.
    enum Column { KindColumn, DateColumn, AgeColumn, SizeColumn, StateColumn, ColumnCount };

    // The controls; each one's object name is its member name.
    QLabel* lbFichier;
    QTreeWidget* lvSauvegardes;
    // In place of the table when there is no backup.
    QLabel* lbAucune;
    QPushButton* btnVerifier;
    QPushButton* btnRestaurer;
    QPushButton* btnConserver;
    QPushButton* btnOuvrirDossier;
    QPushButton* btnFermer;

    // Whether the thread that reads the backups' bytes is still at work.
    bool readingVerdicts() const;

public slots:
    // Closing stops the reading first: its thread gives up within one piece of a file.
    void done(int result) override;

private:
    void fillTable();
    void fillRow(int row);
    void fitToContents();
    void startReading();
    void stopReading();
    void showVerdict(int row, const QString& text, const QString& detail, bool damaged);
    void followSelection();
    void choose(Action action);
    void toggleKeep();
    void openFolder();
    int selectedRow() const;

    QString m_backupFile;
    QLayout* m_buttonRow = nullptr;
    QList<backuphistory::Entry> m_entries;
    std::unique_ptr<QThread> m_reader;
    Action m_action = Action::None;
    QString m_chosen;
};
