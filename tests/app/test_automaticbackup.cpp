// "Sauvegarde automatique" in the window: its dialog driven by the keyboard, what OK hands to the
// scheduler and to the check at login, what it says when they fail, and the window's line about
// the schedule and the last automatic run.
#include "ops/automaticbackup.h"
#include "ops/schedule.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/messagerecorder.h"
#include "window/automaticbackupdialog.h"
#include "window/automaticbackuplabel.h"
#include "window/filenameedit.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

using schedule::Frequency;
using schedule::Schedule;

namespace {

// What OK handed to the scheduler and to the check at login, and what they answer.
struct SchedulerStandIn {
    // One entry for each press of OK that reaches the scheduler, in order. Turning the schedule
    // off counts too: it arrives as a Schedule whose frequency is Off, so offRemoves also expects
    // a size of 1.
    QList<Schedule> installed;
    QStringList installPrograms;
    QList<bool> loginChecks;
    QStringList loginPrograms;
    // Given back only when answerAsAsked is false. Its members are, in order, whether a schedule
    // is installed, the problem and the notice, as problemShown fills them.
    scheduleinstall::Outcome nextOutcome;
    bool answerAsAsked = true; // installed when asked on, unless nextOutcome says otherwise
    QString loginProblem;

    // The two callbacks capture this, so the object has to stay where it was built and outlive
    // each dialog that may call them. Tests therefore declare it before their Window, which is
    // then destroyed first.
    SchedulerStandIn() {
        TAutomaticBackupDialog::setSchedulerForTesting(
            {[this](const Schedule& s, const QString& program) {
                 installed << s;
                 installPrograms << program;
                 // By default the answer mirrors the request with no problem and no notice: Daily
                 // gives installed = true, Off gives installed = false. A test that needs a
                 // refusal or a fallback clears answerAsAsked and fills nextOutcome.
                 if (answerAsAsked)
                     return scheduleinstall::Outcome{s.frequency != Frequency::Off, {}, {}};
                 return nextOutcome;
             },
             [this](bool on, const QString& program) {
                 loginChecks << on;
                 loginPrograms << program;
                 return loginProblem;
             }});
    }
    ~SchedulerStandIn() { TAutomaticBackupDialog::setSchedulerForTesting({}); }
};

// Opens the dialog with Alt+A from the window, as the user does, and runs `act` on it once it is
// the active window; a dialog still open ten seconds later is closed so that the test ends.
void inDialog(TFMain& window, const std::function<void(TAutomaticBackupDialog&)>& act) {
    // Set by the timer's callback and awaited at the end of the function. A QVERIFY that fails
    // inside `act` leaves only `act`, not the test, and the dialog then stays open until the
    // ten-second timer rejects it.
    bool acted = false;
    QTimer poll;
    // The dialog is modal, so the code that opens it does not hand control back until it closes.
    // The polling timer still fires inside the dialog's own event loop, and `act` runs from there.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TAutomaticBackupDialog*>(QApplication::activeModalWidget());
        // The timer ticks several times before the button's press takes effect, so no dialog yet
        // simply means waiting for the next tick. Testing `acted` keeps `act` from being run
        // twice, since the waits below process events as well.
        if (!dialog || acted)
            return;
        acted = true;
        poll.stop();
        // The dialog is given as the context object, so Qt drops this call if the dialog is
        // destroyed first. The visibility test covers a dialog that was closed but still exists.
        QTimer::singleShot(10000, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        // The dialog is active once the keyboard is in it.
        if (QTest::qWaitForWindowActive(dialog) && QTest::qWaitFor([dialog] {
                // An active window is not enough: press() sends its keys to the application's
                // focus widget, which could still be a field of the main window. Keys sent too
                // early would go to the wrong window.
                return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog;
            }))
            act(*dialog);
        else
            QTest::qFail("the dialog is not the active window", __FILE__, __LINE__);
    });
    // Polling has to start before Alt+A is sent, because once the modal dialog is open the lines
    // below do not go on until it has closed.
    poll.start(10);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The keyboard starts in the database field, so Alt+A is tried from a text field and each
    // dialog opens from the same state.
    window.edNomBase->setFocus();
    // Alt and a button's letter press it as a click would, a moment later.
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    // The wait processes events, and that is what lets the button's delayed press open the dialog.
    // The callers read the scheduler and the settings right after this, counting on the dialog
    // being closed by then.
    QTRY_VERIFY_WITH_TIMEOUT(acted, 10000);
}

// Keys go to the widget that has the focus, as from a real keyboard, so Tab moves on from wherever
// the previous key left it. The dialog itself receives the key only when nothing has the focus.
void press(QWidget& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, key, modifiers);
}

// Types a time into the time field that has the focus: hours, then minutes.
void typeTime(QWidget& dialog, const QString& hoursMinutes) {
    // The field is found through the focus and not passed in, so a wrong Tab order fails here
    // instead of being hidden. The cast gives null for another kind of widget, or for none, and
    // QVERIFY then leaves before typing.
    QWidget* field = QApplication::focusWidget();
    QVERIFY(qobject_cast<QTimeEdit*>(field));
    // Reached by Tab, the field has its hours selected; typing them moves on to the minutes.
    QTest::keyClicks(field, hoursMinutes);
    Q_UNUSED(dialog);
}

// Sets only what the tests compare or need. The other members, such as dayOfWeek, keep and
// onlyIfChanged, stay as Schedule initialises them, so a test that depends on one sets it itself,
// as lineForEachOutcome does with dayOfWeek.
Schedule dailyAt(const QString& database, const QString& backupFile, QTime time) {
    Schedule s;
    s.frequency = Frequency::Daily;
    s.time = time;
    s.database = database;
    s.backupFile = backupFile;
    s.verify = true;
    return s;
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data fills the table for the slot of the same name, which then runs once for each row.
class TestAutomaticBackup : public QObject {
    Q_OBJECT

public:
    explicit TestAutomaticBackup(IsolatedHome& home) : m_home(home) {}

private:
    IsolatedHome& m_home;
    // One folder serves the whole class and is removed with it. database() and backup() only build
    // names in it: no test here creates those two files, since what is checked is the names handed
    // on.
    QTemporaryDir m_folder;

    // The accents are part of the check: this name goes through the settings, the scheduler's
    // callback and the unit file, which throughTheRealInstaller reads back as UTF-8.
    QString database() const { return m_folder.filePath(QStringLiteral("Généalogie/Lignorama.fdb")); }
    QString backup() const { return m_folder.filePath(QStringLiteral("Généalogie/backup/Lignorama.FBK")); }

    // The window as a user finds it: shown, its fields filled, the copies kept by number.
    struct Window {
        // Both members are built before this body runs, so whatever a test stored with remember()
        // or noteLastRun() beforehand is already there when the main window is constructed. The 7
        // set here is the `keep` that the tests expect later.
        explicit Window(const QString& databaseText, const QString& backupText) {
            storeDatabaseField(databaseText);
            window.show();
            window.edNomBase->setEditText(databaseText);
            window.edNomSauv->setFileName(backupText);
            window.cbVerifierSauvegarde->setChecked(true);
            window.seGarderSauvegardes->setValue(7);
            // Drops whatever was shown while the window opened, so that a test's count of messages
            // starts at 0.
            messages.clear();
        }
        ~Window() { window.hide(); }
        // Declared before the window, so it is built first and destroyed last, and is in place for
        // messages shown while the window is built or torn down.
        MessageRecorder messages;
        TFMain window;
    };

private slots:
    // Called by Qt Test before each test and again before each row of a table. The record of the
    // last run is removed separately from the settings; left behind, it would change the window's
    // line in the next test.
    void init() {
        IsolatedHome::forgetSettings();
        QFile::remove(automaticbackup::lastRunFile());
    }

    // Every day at 07:30, not only when the database changed, set with the keyboard alone: the
    // settings keep it, the scheduler receives the window's database, file and settings with the
    // program's full name, the check at login is turned on, and the window's line says so.
    void dailyByKeyboard() {
        SchedulerStandIn scheduler;
        Window w(database(), backup());
        // init() has cleared the settings, so the starting state is off.
        QCOMPARE(w.window.lbSauvegardeAuto->text(), QStringLiteral("Sauvegarde automatique : désactivée."));
        inDialog(w.window, [](TAutomaticBackupDialog& dialog) {
            QVERIFY(dialog.rbDesactivee->isChecked()); // off until asked
            QVERIFY(dialog.cbSiModifiee->isChecked());
            QVERIFY(!dialog.teHeureJour->isEnabled());
            press(dialog, Qt::Key_J, Qt::AltModifier);
            // The press caused by Alt and a letter lands a moment after the key, so the state is
            // awaited. A plain QVERIFY here could look too early.
            QTRY_VERIFY(dialog.rbChaqueJour->isChecked());
            QVERIFY(dialog.teHeureJour->isEnabled());
            press(dialog, Qt::Key_Tab);
            // The hour of the chosen line has to be the next stop after its radio button.
            // typeTime() relies on arriving this way, because it types into whatever has the
            // focus.
            QCOMPARE(QApplication::focusWidget(), dialog.teHeureJour);
            // The digits need no separator: 07 fills the hours, the field moves on by itself, and
            // 30 fills the minutes.
            typeTime(dialog, QStringLiteral("0730"));
            QCOMPARE(dialog.teHeureJour->time(), QTime(7, 30));
            // The box is ticked when the dialog opens, so one Alt+C unticks it. This is what must
            // reach the scheduler as onlyIfChanged = false.
            press(dialog, Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(!dialog.cbSiModifiee->isChecked());
            press(dialog, Qt::Key_Return);
        });
        QCOMPARE(w.messages.count(), 0);
        QCOMPARE(scheduler.installed.size(), 1);
        const Schedule sent = scheduler.installed.first();
        // Compared as int so that a mismatch prints two numbers; the same is done for the other
        // enumerations in this class.
        QCOMPARE(int(sent.frequency), int(Frequency::Daily));
        QCOMPARE(sent.time, QTime(7, 30));
        QCOMPARE(sent.database, database());
        QCOMPARE(sent.backupFile, backup());
        QVERIFY(sent.verify);
        // The dialog has no part in this value or in `verify`: both come from the main window's
        // fields, as Window set them.
        QCOMPARE(sent.keep, 7);
        QVERIFY(!sent.keepByCalendar);
        QVERIFY(!sent.onlyIfChanged);
        // In this test the running program is the test itself, so its own path is expected here. A
        // scheduler starts the program outside the window's working folder, which is why the name
        // must also be absolute.
        QCOMPARE(scheduler.installPrograms, QStringList{QApplication::applicationFilePath()});
        QVERIFY(QDir::isAbsolutePath(scheduler.installPrograms.first()));
        QCOMPARE(scheduler.loginChecks, QList<bool>{true});
        QCOMPARE(scheduler.loginPrograms, QStringList{QApplication::applicationFilePath()});

        // Read back from the settings, apart from what the scheduler received: the two must agree,
        // or the window would describe another schedule than the one that runs.
        const Schedule kept = automaticbackup::saved();
        QCOMPARE(int(kept.frequency), int(Frequency::Daily));
        QCOMPARE(kept.time, QTime(7, 30));
        QCOMPARE(kept.database, database());
        QCOMPARE(kept.backupFile, backup());
        QCOMPARE(kept.keep, 7);
        QVERIFY(!kept.onlyIfChanged);
        // Only the beginning is compared, because the date that follows depends on the day the
        // test runs. The full line is checked with a fixed clock in lineForEachOutcome.
        QVERIFY2(w.window.lbSauvegardeAuto->text().startsWith(
                     QStringLiteral("Sauvegarde automatique : chaque jour à 07:30 ; prochaine le ")),
                 qPrintable(w.window.lbSauvegardeAuto->text()));
        QVERIFY(!w.window.lbSauvegardeAuto->warning());
    }

    // Every week: the day chosen in its list with the arrows, the calendar's keeping.
    void weeklyByKeyboard() {
        SchedulerStandIn scheduler;
        Window w(database(), backup());
        // The spin box still holds 7, but the calendar's way of keeping is now ticked, and
        // keepByCalendar has to come out true.
        w.window.cbGarderCalendrier->setChecked(true);
        inDialog(w.window, [](TAutomaticBackupDialog& dialog) {
            press(dialog, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(dialog.rbChaqueSemaine->isChecked());
            press(dialog, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dialog.cbJour);
            // The list opens on lundi, so two steps down go through mardi to mercredi, which must
            // arrive as dayOfWeek 3, with Monday as 1.
            press(dialog, Qt::Key_Down);
            press(dialog, Qt::Key_Down);
            QCOMPARE(dialog.cbJour->currentText(), QStringLiteral("mercredi"));
            press(dialog, Qt::Key_Return);
        });
        QCOMPARE(scheduler.installed.size(), 1);
        QCOMPARE(int(scheduler.installed.first().frequency), int(Frequency::Weekly));
        QCOMPARE(scheduler.installed.first().dayOfWeek, 3);
        // Nobody touched the hour in this test: 21:00 is what the dialog proposes.
        QCOMPARE(scheduler.installed.first().time, QTime(21, 0));
        QVERIFY(scheduler.installed.first().keepByCalendar);
        QVERIFY2(w.window.lbSauvegardeAuto->text().startsWith(
                     QStringLiteral("Sauvegarde automatique : chaque mercredi à 21:00 ; prochaine le ")),
                 qPrintable(w.window.lbSauvegardeAuto->text()));
    }

    // Turned off: the scheduler removes it, the check at login goes, the settings say off.
    void offRemoves() {
        SchedulerStandIn scheduler;
        // Stored before the window is built, so that both the window and the dialog start from a
        // daily schedule at 21:00 and turning it off is a real change.
        QVERIFY(automaticbackup::remember(dailyAt(database(), backup(), QTime(21, 0))));
        Window w(database(), backup());
        inDialog(w.window, [](TAutomaticBackupDialog& dialog) {
            QVERIFY(dialog.rbChaqueJour->isChecked()); // the schedule in force
            // The keyboard starts on the choice in force, not on the first radio button.
            QCOMPARE(QApplication::focusWidget(), dialog.rbChaqueJour);
            press(dialog, Qt::Key_D, Qt::AltModifier);
            QTRY_VERIFY(dialog.rbDesactivee->isChecked());
            QVERIFY(!dialog.cbSiModifiee->isEnabled());
            // Key_Enter is the key of the numeric pad. The other tests use Key_Return, so both
            // keys are shown to validate the dialog.
            press(dialog, Qt::Key_Enter);
        });
        QCOMPARE(scheduler.installed.size(), 1);
        // Removal goes through the same callback as installation: the scheduler is called once,
        // with Off. An empty list here would mean that the old schedule was left running.
        QCOMPARE(int(scheduler.installed.first().frequency), int(Frequency::Off));
        QCOMPARE(scheduler.loginChecks, QList<bool>{false});
        QCOMPARE(int(automaticbackup::saved().frequency), int(Frequency::Off));
        QCOMPARE(w.window.lbSauvegardeAuto->text(), QStringLiteral("Sauvegarde automatique : désactivée."));
        QCOMPARE(w.messages.count(), 0);
    }

    // Escape leaves everything as it was.
    void escapeChangesNothing() {
        SchedulerStandIn scheduler;
        Window w(database(), backup());
        inDialog(w.window, [](TAutomaticBackupDialog& dialog) {
            press(dialog, Qt::Key_J, Qt::AltModifier);
            // The choice must really have changed before Escape; otherwise the test would only
            // show that an untouched dialog changes nothing.
            QTRY_VERIFY(dialog.rbChaqueJour->isChecked());
            press(dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        });
        // Neither callback may be called, not even with Off, since a call with Off would remove a
        // schedule already in place.
        QVERIFY(scheduler.installed.isEmpty());
        QVERIFY(scheduler.loginChecks.isEmpty());
        QCOMPARE(int(automaticbackup::saved().frequency), int(Frequency::Off));
    }

    // Without a backup file in the window there is nothing to schedule: said, the dialog stays.
    void emptyFieldRefused() {
        SchedulerStandIn scheduler;
        Window w(database(), QString());
        // The window's recorder is captured because the message has to be counted while the dialog
        // is still open, between Return and Escape.
        inDialog(w.window, [&w](TAutomaticBackupDialog& dialog) {
            press(dialog, Qt::Key_J, Qt::AltModifier);
            QTRY_VERIFY(dialog.rbChaqueJour->isChecked());
            press(dialog, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QCOMPARE(w.messages.count(), 1);
            QVERIFY(w.messages.last().text.startsWith(QStringLiteral(
                "Indiquez d'abord dans la fenêtre la base de données et le fichier de sauvegarde")));
            // OK was refused, so the test has to close the dialog itself; without this key the
            // helper's timer would do it only after ten seconds.
            press(dialog, Qt::Key_Escape);
        });
        QVERIFY(scheduler.installed.isEmpty());
        QCOMPARE(int(automaticbackup::saved().frequency), int(Frequency::Off));
    }

    // A schedule the scheduler could not carry (here the program's own name, which systemd would
    // refuse to start) is refused before anything changes: the schedule in force stays, in the
    // settings and in the scheduler.
    void refusedScheduleChangesNothing() {
        SchedulerStandIn scheduler;
        const Schedule inForce = dailyAt(database(), backup(), QTime(21, 0));
        QVERIFY(automaticbackup::remember(inForce));
        // There is no Window in this test, so it needs its own recorder, created before accept()
        // can show anything.
        MessageRecorder messages;
        Schedule fromWindow = inForce;
        // The database differs from the remembered one on purpose: if the refused schedule were
        // written all the same, saved() would return Autre.fdb and the comparison below would show
        // it.
        fromWindow.database = m_folder.filePath(QStringLiteral("Autre.fdb"));
        TAutomaticBackupDialog dialog(fromWindow, QStringLiteral("/opt/L'arbre/Gardebase"));
        dialog.rbChaqueSemaine->setChecked(true);
        // Called directly on a dialog that was never shown: the check under test is in accept(),
        // and no keyboard is needed to reach it. The program's path is only a string here, and
        // nothing at that place is started.
        dialog.accept();
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.last().text.startsWith(QStringLiteral("systemd ne peut pas lancer un programme")),
                 qPrintable(messages.last().text));
        QVERIFY(scheduler.installed.isEmpty());
        QVERIFY(scheduler.loginChecks.isEmpty());
        const Schedule kept = automaticbackup::saved();
        QCOMPARE(int(kept.frequency), int(Frequency::Daily));
        QCOMPARE(kept.database, database());
        // Rejected is also the result a QDialog starts with, and a successful accept() would have
        // made it Accepted. Visibility could not tell the two apart, since this dialog is never
        // shown.
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open, for another choice
    }

    // What the scheduler or the check at login could not do is shown in French, and the settings
    // keep what really runs: nothing claimed that did not happen.
    void problemShown_data() {
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<bool>("turnOn");
        // What the scheduler says is in place afterwards, whatever was asked. In the row "pas
        // arrêtée", off was asked but installed is true, so keptFrequency is daily.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("loginProblem");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("keptFrequency");
        const QString noSystemd = QStringLiteral(
            "Pas de service systemd pour cet utilisateur : systemctl --user show-environment : Failed to "
            "connect "
            "to bus. Pas de cron non plus (la commande crontab est introuvable) : la sauvegarde automatique "
            "n'est pas en place.");
        const QString cron = QStringLiteral("Pas de service systemd pour cet utilisateur : … La sauvegarde "
                                            "automatique est confiée à cron.");
        const QString notStopped = QStringLiteral(
            "La sauvegarde automatique n'a pas pu être arrêtée : systemctl --user disable --now "
            "gardebase-sauvegarde.timer : Access denied.");
        const int daily = int(Frequency::Daily);
        const int off = int(Frequency::Off);
        QTest::newRow("ni systemd ni cron") << false << true << false << noSystemd << QString() << QString()
                                            << int(MessageKind::Error) << noSystemd << off;
        QTest::newRow("confiée à cron") << false << true << true << QString() << cron << QString()
                                        << int(MessageKind::Information) << cron << daily;
        QTest::newRow("pas arrêtée") << true << false << true << notStopped << QString() << QString()
                                     << int(MessageKind::Error) << notStopped << daily;
        // The only row where the scheduler succeeds and the login check fails. The message is an
        // error, yet the schedule does run, so the settings must keep it as daily.
        QTest::newRow("vérification à l'ouverture de session")
            << false << true << true << QString() << QString()
            << QStringLiteral("le dossier /home/marie/.config/autostart est en lecture seule")
            << int(MessageKind::Error)
            << QStringLiteral(
                   "La vérification à l'ouverture de session n'a pas pu être mise en place : le dossier "
                   "/home/marie/.config/autostart est en lecture seule")
            << daily;
    }
    void problemShown() {
        QFETCH(bool, wasOn);
        QFETCH(bool, turnOn);
        QFETCH(bool, installed);
        QFETCH(QString, problem);
        QFETCH(QString, notice);
        QFETCH(QString, loginProblem);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QFETCH(int, keptFrequency);
        if (wasOn)
            QVERIFY(automaticbackup::remember(dailyAt(database(), backup(), QTime(21, 0))));
        SchedulerStandIn scheduler;
        scheduler.answerAsAsked = false;
        scheduler.nextOutcome = {installed, problem, notice};
        scheduler.loginProblem = loginProblem;
        Window w(database(), backup());
        inDialog(w.window, [turnOn](TAutomaticBackupDialog& dialog) {
            press(dialog, turnOn ? Qt::Key_J : Qt::Key_D, Qt::AltModifier);
            QTRY_VERIFY((turnOn ? dialog.rbChaqueJour : dialog.rbDesactivee)->isChecked());
            press(dialog, Qt::Key_Return);
        });
        QCOMPARE(scheduler.installed.size(), 1);
        // Each row has exactly one thing to say, a problem, a notice or a login problem, and it
        // must be shown once, with the kind that goes with it.
        QCOMPARE(w.messages.count(), 1);
        QCOMPARE(w.messages.last().text, shown);
        QCOMPARE(int(w.messages.last().kind), kind);
        QCOMPARE(int(automaticbackup::saved().frequency), keptFrequency);
        // The login check follows what is installed, not what was asked. In "pas arrêtée" the user
        // asks for off, the timer keeps running, and the check must therefore be called with true.
        QCOMPARE(scheduler.loginChecks, QList<bool>{installed});
        // Two booleans are compared, so both directions are covered: the line says off when the
        // kept frequency is Off, and does not say it when a schedule remains.
        QCOMPARE(w.window.lbSauvegardeAuto->text().startsWith(
                     QStringLiteral("Sauvegarde automatique : désactivée")),
                 keptFrequency == int(Frequency::Off));
    }

    // The real installer behind the dialog, with a stand-in systemctl alone on PATH (no user
    // manager runs here): on, the units name the window's database and file and the program's
    // full name; off, they are gone.
    void throughTheRealInstaller() {
        const QString bin = m_folder.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString log = m_folder.filePath(QStringLiteral("systemctl.txt"));
        const QString script = bin + QStringLiteral("/systemctl");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes its arguments as one line of the log and ends successfully, so each
        // systemctl command appears to work. It sets a PATH of its own because the one it inherits
        // holds only this folder.
        file.write(
            QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\necho \"$*\" >> \"%1\"\n").arg(log).toUtf8());
        file.close();
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        // With this folder alone on PATH, neither the machine's systemctl nor its crontab can be
        // found by name, so the test cannot touch the schedules of the person who runs it.
        qputenv("PATH", QFile::encodeName(bin));
        struct PutPathBack {
            QByteArray path;
            // A destructor does this because a failing QVERIFY returns from the middle of the
            // test; the later tests would otherwise run with the reduced PATH.
            ~PutPathBack() { qputenv("PATH", path); }
        } putBack{oldPath};

        Window w(database(), backup());
        inDialog(w.window, [](TAutomaticBackupDialog& dialog) {
            press(dialog, Qt::Key_J, Qt::AltModifier);
            QTRY_VERIFY(dialog.rbChaqueJour->isChecked());
            press(dialog, Qt::Key_Return);
        });
        QCOMPARE(w.messages.count(), 0);
        const QString units = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/systemd/user/");
        QFile service(units + schedule::serviceName);
        QVERIFY(service.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(service.readAll());
        // Each argument is quoted separately, so a path with blanks stays one argument. The
        // options come from the window and the dialog: the ticked check gives --verifier, the 7
        // gives --garder 7, and the untouched box gives --seulement-si-changee.
        QVERIFY2(
            text.contains(QStringLiteral("ExecStart=\"%1\" \"--sauvegarde\" \"%2\" \"%3\" \"--automatique\" "
                                         "\"--attendre\" \"30\" \"--verifier\" \"--garder\" \"7\" "
                                         "\"--seulement-si-changee\"\n")
                              .arg(QApplication::applicationFilePath(), database(), backup())),
            qPrintable(text));
        QVERIFY(QFile::exists(units + schedule::timerName));
        QCOMPARE(int(automaticbackup::saved().frequency), int(Frequency::Daily));

        // The same window opens a second dialog, so turning off starts from what the first one
        // really saved and installed.
        inDialog(w.window, [](TAutomaticBackupDialog& dialog) {
            press(dialog, Qt::Key_D, Qt::AltModifier);
            QTRY_VERIFY(dialog.rbDesactivee->isChecked());
            press(dialog, Qt::Key_Return);
        });
        QCOMPARE(w.messages.count(), 0);
        QVERIFY(!QFile::exists(units + schedule::serviceName));
        QVERIFY(!QFile::exists(units + schedule::timerName));
        QFile commands(log);
        QVERIFY(commands.open(QIODevice::ReadOnly));
        // The order matters. A running systemd reads new unit files only when it is reloaded, so
        // daemon-reload comes before enable. When turning off, the timer is disabled first and the
        // reload follows.
        QCOMPARE(QString::fromUtf8(commands.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"--user show-environment", "--user daemon-reload",
                              "--user enable --now gardebase-sauvegarde.timer", "--user show-environment",
                              "--user disable --now gardebase-sauvegarde.timer", "--user daemon-reload"}));
    }

    // The window's line for each last run, read at a fixed moment.
    void lineForEachOutcome_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("lastOutcome"); // -1: no automatic run yet
        QTest::addColumn<QString>("lastText");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("warning");
        using Outcome = automaticbackup::LastRun::Outcome;
        const int daily = int(Frequency::Daily);
        // The stored run is a failure on purpose: with the schedule off, the line must neither
        // mention it nor warn.
        QTest::newRow("désactivée") << int(Frequency::Off) << int(Outcome::Failed)
                                    << QStringLiteral("✖ Erreur : x")
                                    << QStringLiteral("Sauvegarde automatique : désactivée.") << false;
        QTest::newRow("jamais lancée")
            << daily << -1 << QString()
            << QStringLiteral(
                   "Sauvegarde automatique : chaque jour à 21:00 ; prochaine le 17/12/2026 à 21:00.")
            << false;
        // The reference time is 17/12/2026 at 08:15, so the 21:00 run of that same day is still to
        // come and is the next one.
        QTest::newRow("réussie") << daily << int(Outcome::Succeeded) << QStringLiteral("✔ Fichier : …")
                                 << QStringLiteral(
                                        "Sauvegarde automatique : chaque jour à 21:00 ; prochaine le "
                                        "17/12/2026 à 21:00 ; dernière : réussie le 16/12/2026 à 21:00.")
                                 << false;
        // 17/12/2026 is a Thursday, so the next samedi is the 19th. The text kept from the run is
        // not repeated: the line only says that the database was unchanged.
        QTest::newRow("base inchangée")
            << int(Frequency::Weekly) << int(Outcome::Unchanged)
            << QStringLiteral("Base inchangée depuis la sauvegarde du 15/12/2026 : rien à faire")
            << QStringLiteral(
                   "Sauvegarde automatique : chaque samedi à 21:00 ; prochaine le 19/12/2026 à 21:00 ; "
                   "dernière : base inchangée le 16/12/2026 à 21:00.")
            << false;
        // The mark and "Erreur :" at the start of the kept text are dropped, and the reason goes
        // into the middle of the sentence.
        QTest::newRow("échec") << daily << int(Outcome::Failed)
                               << QStringLiteral("✖ Erreur : la base est utilisée par un autre programme.")
                               << QStringLiteral("Attention : la dernière sauvegarde automatique a échoué le "
                                                 "16/12/2026 à 21:00 : la base est utilisée par un autre "
                                                 "programme. Prochaine : le 17/12/2026 à 21:00.")
                               << true;
        // With no reason stored, the sentence must end after the hour, without a dangling colon.
        QTest::newRow("échec sans raison")
            << daily << int(Outcome::Failed) << QString()
            << QStringLiteral(
                   "Attention : la dernière sauvegarde automatique a échoué le 16/12/2026 à 21:00. "
                   "Prochaine : le 17/12/2026 à 21:00.")
            << true;
    }
    void lineForEachOutcome() {
        QFETCH(int, frequency);
        QFETCH(int, lastOutcome);
        QFETCH(QString, lastText);
        QFETCH(QString, line);
        QFETCH(bool, warning);
        Schedule s = dailyAt(database(), backup(), QTime(21, 0));
        s.frequency = Frequency(frequency);
        // Given to each row, but it shows only in the weekly one, where 6 is samedi.
        s.dayOfWeek = 6;
        std::optional<automaticbackup::LastRun> last;
        // -1 leaves `last` empty, which is how describeAutomaticBackup() is told that no automatic
        // run has taken place.
        if (lastOutcome >= 0) {
            last = automaticbackup::LastRun{QDateTime(QDate(2026, 12, 16), QTime(21, 0, 4)),
                                            automaticbackup::LastRun::Outcome(lastOutcome), database(),
                                            backup(), lastText};
        }
        // The present moment is an argument, so the expected dates can be written out in full. The
        // run's time of 21:00:04 appears as 21:00 because seconds are not shown.
        const LastBackupNotice notice =
            describeAutomaticBackup(s, last, QDateTime(QDate(2026, 12, 17), QTime(8, 15)));
        QCOMPARE(notice.text, line);
        QCOMPARE(notice.warning, warning);
    }

    // At start, a failed last automatic run is said in the log in plain words, and the line under
    // the backup field stands out.
    void failureSaidAtStart() {
        QVERIFY(automaticbackup::remember(dailyAt(database(), backup(), QTime(21, 0))));
        automaticbackup::LastRun run;
        run.when = QDateTime(QDate(2026, 12, 16), QTime(21, 0, 4));
        run.outcome = automaticbackup::LastRun::Outcome::Failed;
        run.database = database();
        run.backupFile = backup();
        run.text = QStringLiteral("✖ Erreur : la base est utilisée par un autre programme.");
        // The return value is a problem text, empty when the run was recorded. Both this record
        // and the schedule must exist before the window is built, because the failure is announced
        // as it opens.
        QCOMPARE(automaticbackup::noteLastRun(run), QString());
        Window w(database(), backup());
        const QString said =
            QStringLiteral("Attention : la dernière sauvegarde automatique a échoué le 16/12/2026 à "
                           "21:00 : la base est utilisée par un autre programme.");
        // The log is split into lines so that the sentence must stand alone on one of them; a
        // search in the whole text would also accept it inside a longer line.
        QVERIFY2(w.window.MemoInfos->toPlainText().split(QLatin1Char('\n')).contains(said),
                 qPrintable(w.window.MemoInfos->toPlainText()));
        QVERIFY(w.window.lbSauvegardeAuto->warning());
        // The label begins with the same sentence as the log and then goes on with the date of the
        // next run, which depends on today's date.
        QVERIFY(w.window.lbSauvegardeAuto->text().startsWith(said));
        QCOMPARE(w.window.lbSauvegardeAuto->accessibleName(), w.window.lbSauvegardeAuto->text());

        // Once it is off, an old failure is no longer news.
        QVERIFY(automaticbackup::remember({}));
        // The failed run is still on record and only the schedule has been reset, so this window
        // shows that the schedule alone decides whether the failure is mentioned.
        Window later(database(), backup());
        QVERIFY(!later.window.MemoInfos->toPlainText().contains(QStringLiteral("sauvegarde automatique")));
    }

    // The button and its line have the words a screen reader reads, and the button is reached
    // with Alt+A.
    void accessibleNames() {
        Window w(database(), backup());
        // The ampersand marks the letter that Alt presses, here A, which inDialog() depends on.
        // The accessible name has neither the ampersand nor the dots.
        QCOMPARE(w.window.btnSauvegardeAuto->text(), QStringLiteral("Sauvegarde &automatique..."));
        QCOMPARE(w.window.btnSauvegardeAuto->accessibleName(), QStringLiteral("Sauvegarde automatique"));
        TAutomaticBackupDialog dialog(Schedule{}, QStringLiteral("/usr/bin/Gardebase"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sauvegarde automatique"));
        QCOMPARE(dialog.teHeureJour->accessibleName(),
                 QStringLiteral("Heure de la sauvegarde de chaque jour"));
        QCOMPARE(dialog.cbJour->accessibleName(), QStringLiteral("Jour de la sauvegarde de chaque semaine"));
        QCOMPARE(dialog.teHeureSemaine->accessibleName(),
                 QStringLiteral("Heure de la sauvegarde de chaque semaine"));
        // This is what makes Return validate the dialog from any of its fields, as the keyboard
        // tests above expect.
        QVERIFY(dialog.btnOK->isDefault());
    }
};

GB_APP_TEST_MAIN(TestAutomaticBackup)
#include "test_automaticbackup.moc"
