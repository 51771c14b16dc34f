/*
 * Builds the settings dialog of the scheduled backup and carries out its OK. The constructor fills
 * the frequency, day, time and "only if changed" controls from the saved schedule, while the
 * database, file, verification and keeping come from the caller's; chosen() joins the two again.
 * accept() takes that result through the checks, the settings, the system's scheduler and the
 * check at login, in that order, and corrects the settings when the scheduler ends in another
 * state than the one asked for.
 */
#include "window/automaticbackupdialog.h"

#include "dialogs/messagedialog.h"
#include "ops/automaticbackup.h"
#include "ops/loginreminder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Shared by all dialogs of the process. Only installing and the check at login go through it: the
// refusal test and the settings calls in accept() are made directly, whatever is set here.
TAutomaticBackupDialog::Scheduler g_scheduler;

// Each of the two functions falls back on its own, so a test may replace one and leave the other
// real.
scheduleinstall::Outcome install(const schedule::Schedule& schedule, const QString& program) {
    return g_scheduler.install ? g_scheduler.install(schedule, program)
                               : scheduleinstall::apply(schedule, program);
}

QString applyLoginCheck(bool on, const QString& program) {
    return g_scheduler.loginCheck ? g_scheduler.loginCheck(on, program) : loginreminder::apply(on, program);
}

// The one test of "on" in this file; accept() also compares its answer with what the scheduler
// reports.
bool isOn(const schedule::Schedule& schedule) {
    return schedule.frequency != schedule::Frequency::Off;
}

// How the window keeps its copies, as the sentence under "Fichier" says it.
QString keepingText(const schedule::Schedule& schedule) {
    // Keeping by calendar wins over the number: schedule.keep is not looked at then.
    if (schedule.keepByCalendar)
        return QStringLiteral("sauvegardes précédentes gardées selon le calendrier");
    if (schedule.keep == 0)
        return QStringLiteral("aucune sauvegarde précédente gardée");
    if (schedule.keep == 1)
        return QStringLiteral("la sauvegarde précédente gardée");
    // Reached from 2 up, since 0 and 1 have their own wording: 3 gives "les 3 sauvegardes
    // précédentes gardées".
    return QStringLiteral("les %1 sauvegardes précédentes gardées").arg(schedule.keep);
}

QTimeEdit* newTimeEdit(QWidget* parent, const char* name, const QString& accessibleName, QTime time) {
    auto* edit = new QTimeEdit(time, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAccessibleName(accessibleName);
    return edit;
}

} // namespace

// The functions stay in force for later dialogs too; passing a default Scheduler brings the real
// ones back.
void TAutomaticBackupDialog::setSchedulerForTesting(const Scheduler& scheduler) {
    g_scheduler = scheduler;
}

// Controls are created in the order the keyboard should visit them, and the links between them are
// made once the saved values are in place. accept() needs m_fromWindow and m_program later, so
// both are kept as copies.
TAutomaticBackupDialog::TAutomaticBackupDialog(const schedule::Schedule& fromWindow, const QString& program,
                                               QWidget* owner)
    : QDialog(owner), m_fromWindow(fromWindow), m_program(program) {
    setObjectName(QStringLiteral("FAutomaticBackup"));
    setWindowTitle(QStringLiteral("Sauvegarde automatique"));
    setModal(true);

    auto* intro = new QLabel(
        QStringLiteral("L'ordinateur lance lui-même la sauvegarde à l'heure dite, même Gardebase fermé, tant "
                       "que votre session est ouverte. La fenêtre dit, sous le champ de la sauvegarde, quand "
                       "aura lieu la prochaine et comment s'est passée la dernière."),
        this);
    intro->setWordWrap(true);

    // Read once for the whole constructor, so the controls and the sentence about the schedule
    // being replaced describe the same state.
    const schedule::Schedule saved = automaticbackup::saved();
    rbDesactivee = new QRadioButton(QStringLiteral("&Désactivée"), this);
    rbDesactivee->setObjectName(QStringLiteral("rbDesactivee"));
    rbChaqueJour = new QRadioButton(QStringLiteral("Chaque &jour à"), this);
    rbChaqueJour->setObjectName(QStringLiteral("rbChaqueJour"));
    teHeureJour =
        newTimeEdit(this, "teHeureJour", QStringLiteral("Heure de la sauvegarde de chaque jour"), saved.time);
    rbChaqueSemaine = new QRadioButton(QStringLiteral("Chaque &semaine le"), this);
    rbChaqueSemaine->setObjectName(QStringLiteral("rbChaqueSemaine"));
    cbJour = new QComboBox(this);
    cbJour->setObjectName(QStringLiteral("cbJour"));
    cbJour->setAccessibleName(QStringLiteral("Jour de la sauvegarde de chaque semaine"));
    for (const char* day : {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"})
        cbJour->addItem(QString::fromUtf8(day));
    // Days are numbered from 1 for Monday while the list counts from 0: Saturday, 6, selects row
    // 5. chosen() adds the 1 back, so the order of the names above must not change.
    cbJour->setCurrentIndex(saved.dayOfWeek - 1);
    teHeureSemaine = newTimeEdit(this, "teHeureSemaine",
                                 QStringLiteral("Heure de la sauvegarde de chaque semaine"), saved.time);
    // The group makes the three choices exclusive across the grid and is what the end of the
    // constructor asks for the checked button.
    auto* group = new QButtonGroup(this);
    group->addButton(rbDesactivee);
    group->addButton(rbChaqueJour);
    group->addButton(rbChaqueSemaine);
    // The three tests cover the three frequencies, so one button ends up checked. The
    // checkedButton() call at the end relies on that: a frequency added without a button here
    // would leave it null.
    rbDesactivee->setChecked(saved.frequency == schedule::Frequency::Off);
    rbChaqueJour->setChecked(saved.frequency == schedule::Frequency::Daily);
    rbChaqueSemaine->setChecked(saved.frequency == schedule::Frequency::Weekly);
    // One time for both: changing the frequency keeps the hour already chosen.
    connect(teHeureJour, &QTimeEdit::timeChanged, teHeureSemaine, &QTimeEdit::setTime);
    // The two links do not loop: setting a time that is already shown emits no timeChanged, so the
    // echo stops after one step.
    connect(teHeureSemaine, &QTimeEdit::timeChanged, teHeureJour, &QTimeEdit::setTime);
    // Reads the whole state of the buttons instead of the signal's argument, so it may run any
    // number of times. It uses cbSiModifiee, created just below, and so must not be called before
    // that.
    const auto enableRows = [this] {
        teHeureJour->setEnabled(rbChaqueJour->isChecked());
        cbJour->setEnabled(rbChaqueSemaine->isChecked());
        teHeureSemaine->setEnabled(rbChaqueSemaine->isChecked());
        cbSiModifiee->setEnabled(!rbDesactivee->isChecked());
    };

    // Stays visible but greyed when the backup is off; its tick is still read by chosen() and
    // saved.
    cbSiModifiee = new QCheckBox(QStringLiteral("Seulement si la base a &changé"), this);
    cbSiModifiee->setObjectName(QStringLiteral("cbSiModifiee"));
    cbSiModifiee->setChecked(saved.onlyIfChanged);
    cbSiModifiee->setToolTip(
        QStringLiteral("Une base qui n'a pas changé depuis la dernière sauvegarde vérifiée "
                       "n'est pas sauvegardée une nouvelle fois."));

    // The empty fifth column takes the spare width, which keeps the time fields next to their
    // buttons. The weekly row has its own layout, so its day list does not widen the column of the
    // daily time.
    auto* when = new QGridLayout;
    when->setColumnStretch(4, 1);
    when->addWidget(rbDesactivee, 0, 0, 1, 5);
    when->addWidget(rbChaqueJour, 1, 0);
    when->addWidget(teHeureJour, 1, 1);
    when->addWidget(rbChaqueSemaine, 2, 0);
    auto* weekRow = new QHBoxLayout;
    weekRow->addWidget(cbJour);
    weekRow->addWidget(new QLabel(QStringLiteral("à"), this));
    weekRow->addWidget(teHeureSemaine);
    weekRow->addStretch(1);
    when->addLayout(weekRow, 2, 1, 1, 4);

    // What is backed up: the window's fields and settings, said in one sentence, with the names.
    const int nameWidth = 440;
    // Cuts in the middle, so that both the start of the path and the file's name stay readable;
    // the tooltip of lbQuoi gives the full names.
    const auto shownName = [this, nameWidth](const QString& name) {
        return name.isEmpty()
                   ? QStringLiteral("(vide)")
                   : fontMetrics().elidedText(QDir::toNativeSeparators(name), Qt::ElideMiddle, nameWidth);
    };
    // The four texts go in with a single arg() call, so a "%1" or "%2" inside a file name is not
    // taken for a place to fill.
    QString what = QStringLiteral("La sauvegarde automatique reprend la base, le fichier de sauvegarde et "
                                  "les réglages « Vérifier la "
                                  "sauvegarde » et « Garder » de la fenêtre :\n"
                                  "Base : %1\nFichier : %2\n%3 ; %4.")
                       .arg(shownName(fromWindow.database), shownName(fromWindow.backupFile),
                            fromWindow.verify ? QStringLiteral("Sauvegarde vérifiée")
                                              : QStringLiteral("Sauvegarde non vérifiée"),
                            keepingText(fromWindow));
    // Said only when a schedule is on and OK would move it to other names; with the saved one off
    // there is nothing to replace.
    if (isOn(saved) && (saved.database != fromWindow.database || saved.backupFile != fromWindow.backupFile))
        what += QStringLiteral("\nRéglée jusqu'ici pour la base %1 : OK la remplace par celle de la fenêtre.")
                    .arg(shownName(saved.database));
    lbQuoi = new QLabel(what, this);
    lbQuoi->setObjectName(QStringLiteral("lbQuoi"));
    // File names may hold characters such as "&" or "<", which must show as they are and not be
    // read as rich text.
    lbQuoi->setTextFormat(Qt::PlainText);
    lbQuoi->setWordWrap(true);
    lbQuoi->setToolTip(QDir::toNativeSeparators(fromWindow.database) + QLatin1Char('\n') +
                       QDir::toNativeSeparators(fromWindow.backupFile));

    auto* box = new QDialogButtonBox(this);
    btnOK = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuler = box->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    btnAnnuler->setObjectName(QStringLiteral("btnAnnuler"));
    // The OK button leads to the override below, which decides whether the dialog closes; Annuler
    // closes it with nothing saved or scheduled.
    connect(box, &QDialogButtonBox::accepted, this, &TAutomaticBackupDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TAutomaticBackupDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(4);
    layout->addLayout(when);
    layout->addWidget(cbSiModifiee);
    layout->addSpacing(4);
    layout->addWidget(lbQuoi);
    layout->addWidget(box);
    setMinimumWidth(500);

    // Connected after the saved choice was set, so nothing has called enableRows yet and the
    // direct call below gives the rows their first state. A change of choice toggles two buttons
    // and runs it twice, with the same final result.
    for (QRadioButton* button : {rbDesactivee, rbChaqueJour, rbChaqueSemaine})
        connect(button, &QRadioButton::toggled, this, enableRows);
    enableRows();
    // The dialog opens on the choice in force.
    group->checkedButton()->setFocus();
}

// Hands over the path of the running program, which is the one the scheduler will start. The call
// returns only once the dialog is closed.
bool TAutomaticBackupDialog::execute(const schedule::Schedule& fromWindow, QWidget* owner) {
    TAutomaticBackupDialog dialog(fromWindow, QApplication::applicationFilePath(), owner);
    return dialog.exec() == QDialog::Accepted;
}

// Starts from the window's schedule and overwrites just the four values this dialog edits, so
// anything else the window set passes through untouched.
schedule::Schedule TAutomaticBackupDialog::chosen() const {
    schedule::Schedule schedule = m_fromWindow;
    schedule.frequency = rbChaqueJour->isChecked()      ? schedule::Frequency::Daily
                         : rbChaqueSemaine->isChecked() ? schedule::Frequency::Weekly
                                                        : schedule::Frequency::Off;
    // Filled in for every frequency, so the day picked is kept even when the backup is daily or
    // off.
    schedule.dayOfWeek = cbJour->currentIndex() + 1;
    schedule.time = rbChaqueSemaine->isChecked() ? teHeureSemaine->time() : teHeureJour->time();
    schedule.onlyIfChanged = cbSiModifiee->isChecked();
    return schedule;
}

// Works in two stages. Up to the saving of the choice, a failure returns early and leaves the
// dialog open with the controls as they were. Once the scheduler has been called there is no way
// back, so later troubles are gathered in one list, shown together, and the dialog closes.
void TAutomaticBackupDialog::accept() {
    const schedule::Schedule wanted = chosen();
    // Must be read before remember() overwrites it: it is what gets put back if the old schedule
    // cannot be removed.
    const schedule::Schedule before = automaticbackup::saved();
    // The names are required only to turn the backup on; with empty fields in the window it can
    // still be turned off.
    if (isOn(wanted) && (wanted.database.isEmpty() || wanted.backupFile.isEmpty())) {
        MessageDialog(QStringLiteral("Indiquez d'abord dans la fenêtre la base de données et le fichier de "
                                     "sauvegarde : ce sont eux que la sauvegarde automatique sauvegarde."),
                      MessageKind::Warning, buttons({OK}), this, BoldText);
        return;
    }
    // A name the scheduler cannot carry is said before anything changes: the schedule in force
    // stays as it is.
    const QString refused = scheduleinstall::refusal(wanted, m_program);
    if (!refused.isEmpty()) {
        MessageDialog(refused, MessageKind::Warning, buttons({OK}), this, BoldText);
        return;
    }
    // Kept first: a schedule the settings do not know of would run unseen by the window.
    if (!automaticbackup::remember(wanted)) {
        MessageDialog(
            QStringLiteral("Le réglage n'a pas pu être enregistré : la sauvegarde automatique n'a pas "
                           "été changée."),
            MessageKind::Error, buttons({OK}), this, BoldText);
        return;
    }
    // Also called when the choice is "Désactivée": the same call then takes the schedule away.
    const scheduleinstall::Outcome outcome = install(wanted, m_program);
    QStringList said;
    // Two cases. Daily asked for but not installed: the wanted schedule is saved again as Off. Off
    // asked for but still installed: the previous schedule is saved again, since that one goes on
    // running.
    if (outcome.installed != isOn(wanted)) {
        // The settings say what the scheduler runs: nothing when it could not be set; the schedule
        // before when it could not be taken away.
        schedule::Schedule inForce = outcome.installed ? before : wanted;
        // Only the frequency changes, so the day and time just chosen are there again when the
        // dialog is next opened.
        if (!outcome.installed)
            inForce.frequency = schedule::Frequency::Off;
        if (!automaticbackup::remember(inForce))
            said << QStringLiteral(
                "Le réglage n'a pas pu être enregistré : la fenêtre peut montrer la sauvegarde "
                "automatique autrement qu'elle n'est.");
    }
    // Put in front, because the settings message may already be in the list and the scheduler's
    // problem is the cause to read first.
    if (!outcome.problem.isEmpty())
        said.prepend(outcome.problem);
    if (!outcome.notice.isEmpty())
        said << outcome.notice;
    // Follows what is really installed, not what was asked: a schedule that could not be removed
    // keeps its check at login, and one that could not be set gets none.
    const QString loginProblem = applyLoginCheck(outcome.installed, m_program);
    if (!loginProblem.isEmpty()) {
        said << (outcome.installed
                     ? QStringLiteral("La vérification à l'ouverture de session n'a pas pu être mise "
                                      "en place : %1")
                     : QStringLiteral("La vérification à l'ouverture de session n'a pas pu être "
                                      "retirée : %1"))
                    .arg(loginProblem);
    }
    if (!said.isEmpty()) {
        // A problem from the scheduler or from the check at login makes the message an error; a
        // notice alone is shown as information.
        const MessageKind kind = !outcome.problem.isEmpty() || !loginProblem.isEmpty()
                                     ? MessageKind::Error
                                     : MessageKind::Information;
        MessageDialog(said.join(QStringLiteral("\n\n")), kind, buttons({OK}), this, BoldText);
    }
    // The base class's version, named in full because a plain accept() would call this method
    // again.
    QDialog::accept();
}
