#pragma once

#include "ops/schedule.h"
#include "ops/scheduleinstall.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// "Sauvegarde automatique": off, every day at a time, or every week on a day at a time, and
// whether a database that has not changed is left alone. What is backed up, and how, is the
// window's: its database and backup file, "Vérifier la sauvegarde" and the copies it keeps. OK
// keeps the choice, hands it to the system's scheduler and sets the check at login to match;
// what did not happen is said, and the settings keep what the scheduler really runs.
class TAutomaticBackupDialog : public QDialog {
    Q_OBJECT

public:
    // fromWindow: the window's database, backup file, verification and keeping (its frequency,
    // day and time are not read: the dialog starts from the saved ones). program: the program's
    // full name, which the scheduler runs.
    TAutomaticBackupDialog(const schedule::Schedule& fromWindow, const QString& program,
                           QWidget* owner = nullptr);

    // Shows the dialog modally; true when OK changed something.
    static bool execute(const schedule::Schedule& fromWindow, QWidget* owner);

    // What OK calls: the scheduler's installer and the check at login's. The window's tests put
    // stand-ins here; an empty function is the real one.
    struct Scheduler {
        std::function<scheduleinstall::Outcome(const schedule::Schedule&, const QString&)> install;
        std::function<QString(bool on, const QString& program)> loginCheck;
    };
    static void setSchedulerForTesting(const Scheduler& scheduler);

    QRadioButton* rbDesactivee = nullptr;
    QRadioButton* rbChaqueJour = nullptr;
    QTimeEdit* teHeureJour = nullptr;
    QRadioButton* rbChaqueSemaine = nullptr;
    QComboBox* cbJour = nullptr;
    QTimeEdit* teHeureSemaine = nullptr;
    QCheckBox* cbSiModifiee = nullptr;
    // What is backed up, and how: the window's fields and settings.
    QLabel* lbQuoi = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnAnnuler = nullptr;

    // The schedule the controls show, with the window's database, file and settings.
    schedule::Schedule chosen() const;

    void accept() override;

private:
    schedule::Schedule m_fromWindow;
    QString m_program;
};
