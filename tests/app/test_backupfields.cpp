// The backup field and the line under it: the name that follows the chosen database, and when
// the named backup was written.
#include "platform/pathstyle.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "window/filenameedit.h"
#include "window/lastbackuplabel.h"
#include "window/tfmain.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Runs action once the event loop is back, on the dialog that is then modal.
void onNextFileDialog(std::function<void(QFileDialog*)> action) {
    // Must be called before the click that opens the dialog, since that click returns only once
    // the dialog is closed. The zero delay makes the call run from the dialog's own event loop.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The event loop may come round before the dialog is up, or while something else is modal.
        // The function then queues itself again with the same action and looks at the next turn.
        if (!dialog) {
            onNextFileDialog(action);
            return;
        }
        action(dialog);
    });
}

// Picks the entry from the field's open list, as a person does with the keyboard.
void chooseFromList(QComboBox* field, const QString& entry) {
    // A failed QTRY_VERIFY in this helper returns from the helper only, so the callers go on and
    // compare the window's fields themselves.
    field->addItem(entry);
    // Adding an entry to an empty list makes it the current one. With no current entry, the choice
    // made below is always a change of entry.
    field->setCurrentIndex(-1);
    field->showPopup();
    QTRY_VERIFY(field->view()->isVisible());
    const QModelIndex index = field->model()->index(field->findText(entry), 0);
    // This only highlights the entry. Return in the open list is what chooses it, with the same
    // signals as a user's choice, which setting the combo box's index would not give.
    field->view()->setCurrentIndex(index);
    QTest::keyClick(field->view(), Qt::Key_Return);
    QTRY_VERIFY(!field->view()->isVisible());
}

// The description is asked of Qt's accessibility interface, as a screen reader would do, and not
// of the widget's property. A widget without such an interface gives an empty string, which fails
// against any expected text.
QString accessibleDescription(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

// How every backup begins: a backup record, then its format version (10).
const QByteArray backupStart("\x00\x02\x04\x0a\x00\x00\x00", 7);

void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file. It has to be
    // open because setFileTime() works on an open file, and it is closed when the QFile goes out
    // of scope.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class TestBackupFields : public QObject {
    Q_OBJECT

public:
    // This class needs nothing from the home folder object; the parameter is there so that it is
    // constructed in the same way as the other test class.
    explicit TestBackupFields(IsolatedHome&) {}

private slots:
    // Run before each row as well as before each test, so a database or warning age stored by one
    // does not reach the next.
    void init() { IsolatedHome::forgetSettings(); }
    // The clock is static and shared by all labels. Qt Test calls cleanup() even after a failure,
    // so a clock set by lastBackupLineInTheWindow cannot stay in force.
    void cleanup() { TLastBackupLabel::setClockForTesting({}); }

    // "@" stands for a folder of the test's own. "derived" for the name proposed for the
    // previous database.
    void backupNameFollowsTheChosenDatabase_data() {
        QTest::addColumn<QString>("way"); // "list" or "browse"
        // The four names describe one change: the database and backup file before the choice, the
        // database chosen, and the backup name expected afterwards.
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("backupBefore");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("backupAfter");

        const QString derived = QStringLiteral("derived");
        // Both ways of choosing a database must obey the same rules, so these rows are made twice,
        // with the way as a prefix, for example "list: proposed name follows".
        for (const QString& way : {QStringLiteral("list"), QStringLiteral("browse")}) {
            const QByteArray w = way.toUtf8() + ": ";
            // The old name is exactly what /a/famille.fdb leads to, so it counts as a proposal and
            // is replaced by the one for /b/autre.fdb: its backup folder, its name and the ending
            // FBK.
            QTest::newRow(w + "proposed name follows")
                << way << "@/a/famille.fdb" << derived << "@/b/autre.fdb"
                << "@/b/backup/autre.FBK";
            QTest::newRow(w + "empty field gets the name") << way << "@/a/famille.fdb"
                                                           << ""
                                                           << "@/b/autre.fdb"
                                                           << "@/b/backup/autre.FBK";
            QTest::newRow(w + "name typed by the user is kept") << way << "@/a/famille.fdb"
                                                                << "@/cle/famille-perso.fbk"
                                                                << "@/b/autre.fdb"
                                                                << "@/cle/famille-perso.fbk";
            // The name looks like a proposal, but it is the one for troisieme.fdb and not for the
            // previous database. Only an exact match with the previous database's proposal is
            // replaced.
            QTest::newRow(w + "the proposed name of another database is the user's choice")
                << way << "@/a/famille.fdb"
                << "@/c/backup/troisieme.FBK"
                << "@/b/autre.fdb"
                << "@/c/backup/troisieme.FBK";
            QTest::newRow(w + "from a server database, empty field") << way << "serveur:/data/famille.fdb"
                                                                     << ""
                                                                     << "@/b/autre.fdb"
                                                                     << "@/b/backup/autre.FBK";
            // No name is proposed for a database on a server, so a name found there must have been
            // given by the user.
            QTest::newRow(w + "from a server database, name on the server kept")
                << way << "serveur:/data/famille.fdb"
                << "serveur:/data/famille.fbk"
                << "@/b/autre.fdb"
                << "serveur:/data/famille.fbk";
        }
        // The file dialog names files of this computer only.
        QTest::newRow("list: to a server database, proposed name goes")
            << "list"
            << "@/a/famille.fdb" << derived << "serveur:/data/famille.fdb"
            << "";
        QTest::newRow("list: to a server database, name typed by the user is kept")
            << "list"
            << "@/a/famille.fdb"
            << "@/cle/famille-perso.fbk"
            << "serveur:/data/famille.fdb"
            << "@/cle/famille-perso.fbk";
        // There is no proposal for either server, so the empty field stays empty.
        QTest::newRow("list: from a server database to another one") << "list"
                                                                     << "serveur:/data/famille.fdb"
                                                                     << ""
                                                                     << "autre:/data/x.fdb"
                                                                     << "";
    }
    void backupNameFollowsTheChosenDatabase() {
        QFETCH(QString, way);
        QFETCH(QString, previous);
        QFETCH(QString, backupBefore);
        QFETCH(QString, chosen);
        QFETCH(QString, backupAfter);
        QTemporaryDir dir;
        // The rows are built before the temporary folder exists, so they hold "@" until now. This
        // has to come before the next step, which works out the proposed name from the real path
        // of `previous`.
        for (QString* text : {&previous, &backupBefore, &chosen, &backupAfter})
            text->replace(QLatin1Char('@'), dir.path());
        // The expected proposal is computed with the function for this platform's path style
        // instead of being spelled out in the table.
        if (backupBefore == QLatin1String("derived"))
            backupBefore = platform::backupNameFor(previous, platform::nativePathStyle());
        // Only the folder of the chosen database is needed, because the file dialog has to be able
        // to go there. The databases themselves are never created: just their names matter here.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("b")));

        // Stored before the window is constructed, so that it opens with `previous` as its
        // database. The choice made below is then a change from a known one.
        storeDatabaseField(previous);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Set after the window is open, so that it replaces whatever backup name the window came
        // up with.
        window.edNomSauv->setFileName(backupBefore);

        if (way == QLatin1String("list")) {
            chooseFromList(window.edNomBase, chosen);
        } else {
            // Capturing by reference is fine here because the click below returns only when the
            // dialog has closed, while these locals still exist.
            onNextFileDialog([&](QFileDialog* dialog) {
                dialog->selectFile(chosen);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            });
            window.btnSelectBase->click();
        }
        QCOMPARE(window.edNomBase->currentText(), chosen);
        QCOMPARE(window.edNomSauv->fileName(), backupAfter);
        window.hide();
    }

    // Choosing again keeps following: the name proposed for the second database follows to
    // the third; once typed over, it stays.
    void backupNameKeepsFollowingUntilTyped() {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("un.fdb"));
        storeDatabaseField(first);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A new window with no stored backup name starts empty, so the first choice below is the
        // case of an empty field that receives a name.
        QCOMPARE(window.edNomSauv->fileName(), QString());

        chooseFromList(window.edNomBase, dir.filePath(QStringLiteral("deux.fdb")));
        QCOMPARE(window.edNomSauv->fileName(), dir.filePath(QStringLiteral("backup/deux.FBK")));
        // deux.FBK was put there by the window and not by the user. It is the proposal for
        // deux.fdb, so it is replaced by the one for trois.fdb.
        chooseFromList(window.edNomBase, dir.filePath(QStringLiteral("trois.fdb")));
        QCOMPARE(window.edNomSauv->fileName(), dir.filePath(QStringLiteral("backup/trois.FBK")));

        window.edNomSauv->lineEdit()->selectAll();
        // Typed key by key over the selection, as a user would, and not set with setFileName().
        // The result is no longer the proposal for trois.fdb and must survive the next choice.
        QTest::keyClicks(window.edNomSauv->lineEdit(), dir.filePath(QStringLiteral("mienne.fbk")));
        chooseFromList(window.edNomBase, dir.filePath(QStringLiteral("quatre.fdb")));
        QCOMPARE(window.edNomSauv->fileName(), dir.filePath(QStringLiteral("mienne.fbk")));
        window.hide();
    }

    void lastBackupText_data() {
        QTest::addColumn<QDateTime>("written"); // invalid: no file
        QTest::addColumn<int>("warningDays");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");

        // The same moment is written in lastBackupText(); the two have to stay equal, since the
        // rows are computed from this one and the ages from the other.
        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
        const auto ago = [&](qint64 seconds) { return now.addSecs(-seconds); };
        constexpr qint64 minute = 60, hour = 3600, day = 24 * hour;

        QTest::newRow("no file") << QDateTime() << 30 << "Attention : aucune sauvegarde dans ce fichier."
                                 << true;
        // A warning age of 0 turns the warnings off: the fact is still stated, without "Attention"
        // and without standing out.
        QTest::newRow("no file, warning off")
            << QDateTime() << 0 << "Aucune sauvegarde dans ce fichier." << false;
        QTest::newRow("seconds ago")
            << ago(10) << 30 << "Dernière sauvegarde : aujourd'hui à 09:59, il y a moins d'une minute."
            << false;
        // Twenty seconds ahead is taken as just now, because file times and the clock can differ a
        // little. Compare the row dated tomorrow, which gets a warning.
        QTest::newRow("a few seconds ahead of the clock")
            << now.addSecs(20) << 30
            << "Dernière sauvegarde : aujourd'hui à 10:00, il y a moins d'une minute." << false;
        QTest::newRow("one minute") << ago(minute) << 30
                                    << "Dernière sauvegarde : aujourd'hui à 09:59, il y a 1 minute." << false;
        // Ages are rounded down: 59 minutes and 59 seconds remain 59 minutes, and the file's time,
        // 09:00:01, is shown as 09:00.
        QTest::newRow("minutes") << ago(59 * minute + 59) << 30
                                 << "Dernière sauvegarde : aujourd'hui à 09:00, il y a 59 minutes." << false;
        QTest::newRow("one hour") << ago(hour) << 30
                                  << "Dernière sauvegarde : aujourd'hui à 09:00, il y a 1 heure." << false;
        // Less than 24 hours is counted in hours even when the date has changed: 11:00 the day
        // before gives both "hier" and "23 heures".
        QTest::newRow("hours, yesterday")
            << ago(23 * hour) << 30 << "Dernière sauvegarde : hier à 11:00, il y a 23 heures." << false;
        QTest::newRow("one day") << ago(day + hour) << 30
                                 << "Dernière sauvegarde : hier à 09:00, il y a 1 jour." << false;
        // From the 12th at 21:04 to the 17th at 10:00 is a little under four days and 13 hours,
        // but the calendar dates are five apart, and that is the number shown.
        QTest::newRow("days counted by the calendar")
            << QDateTime(QDate(2026, 12, 12), QTime(21, 4)) << 30
            << "Dernière sauvegarde : le 12/12/2026 à 21:04, il y a 5 jours." << false;
        // The limit itself is still accepted: exactly 30 days gives no warning.
        QTest::newRow("exactly the warning age")
            << ago(30 * day) << 30 << "Dernière sauvegarde : le 17/11/2026 à 10:00, il y a 30 jours."
            << false;
        // One minute more and the warning appears, although the age shown is still 30 days. The
        // limit is therefore compared with the exact time elapsed and not with the number of days
        // in the text.
        QTest::newRow("just older than the warning age") << ago(30 * day + minute) << 30
                                                         << "Attention : aucune sauvegarde depuis plus de 30 "
                                                            "jours (dernière : le 17/11/2026 à 09:59, il y a "
                                                            "30 jours)."
                                                         << true;
        // From 1/12/2025 to 1/12/2026 is 365 days, and 16 more lead to the 17th: 381.
        QTest::newRow("a year old") << QDateTime(QDate(2025, 12, 1), QTime(8, 5)) << 30
                                    << "Attention : aucune sauvegarde depuis plus de 30 jours (dernière : le "
                                       "01/12/2025 à 08:05, il y a 381 jours)."
                                    << true;
        // A limit of one day has its own wording, "plus d'un jour", instead of a number with a
        // plural.
        QTest::newRow("warning after one day")
            << ago(2 * day) << 1
            << "Attention : aucune sauvegarde depuis plus d'un jour (dernière : "
               "le 15/12/2026 à 10:00, il y a 2 jours)."
            << true;
        QTest::newRow("warning after seven days") << ago(8 * day) << 7
                                                  << "Attention : aucune sauvegarde depuis plus de 7 jours "
                                                     "(dernière : le 09/12/2026 à 10:00, il y a 8 jours)."
                                                  << true;
        QTest::newRow("warning off") << ago(400 * day) << 0
                                     << "Dernière sauvegarde : le 12/11/2025 à 10:00, il y a 400 jours."
                                     << false;
        // No age for a date ahead of the clock: nothing says the backup is recent.
        QTest::newRow("dated tomorrow")
            << now.addDays(1).addSecs(2 * hour) << 30
            << "Attention : la dernière sauvegarde est datée dans le futur (le "
               "18/12/2026 à 12:00) : son âge n'est pas connu, vérifiez l'horloge "
               "de l'ordinateur."
            << true;
        QTest::newRow("dated two years ahead")
            << now.addYears(2) << 30
            << "Attention : la dernière sauvegarde est datée dans le futur (le "
               "17/12/2028 à 10:00) : son âge n'est pas connu, vérifiez "
               "l'horloge de l'ordinateur."
            << true;
        // Even with warnings off the line gives no age for such a date; it says that the date is
        // in the future.
        QTest::newRow("dated in the future, warning off")
            << now.addYears(2) << 0 << "Dernière sauvegarde : le 17/12/2028 à 10:00, une date dans le futur."
            << false;
    }
    void lastBackupText() {
        QFETCH(QDateTime, written);
        QFETCH(int, warningDays);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
        // An invalid date in the table means that there is no file, which the function expects as
        // an empty optional.
        const LastBackupNotice notice =
            describeLastBackup(written.isValid() ? std::optional(written) : std::nullopt, now, warningDays);
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.warning, warning);
    }

    // An automatic run found the database unchanged since the backup: an old backup is then no
    // alarm, but only while that run is itself recent enough.
    void lastBackupOfAnUnchangedDatabase_data() {
        QTest::addColumn<QDateTime>("unchangedSince");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
        const QString old = QStringLiteral("le 07/11/2026 à 10:00, il y a 40 jours");
        // One day back and 11 hours forward from the 17th at 10:00 is the 16th at 21:00, hence
        // "hier à 21:00". The backup is 40 days old, past the limit of 30, but this recent check
        // cancels the warning.
        QTest::newRow("unchanged yesterday")
            << now.addDays(-1).addSecs(11 * 3600)
            << "Dernière sauvegarde : " + old + " ; la base n'a pas changé depuis (constaté hier à 21:00)."
            << false;
        // The check was made after the backup, but 35 days ago, which is itself past the limit of
        // 30, so it no longer counts.
        QTest::newRow("unchanged long ago")
            << now.addDays(-35)
            << "Attention : aucune sauvegarde depuis plus de 30 jours (dernière : " + old + ")." << true;
        // A check made 41 days ago is older than the 40-day-old backup and says nothing about
        // changes since then, so the line does not mention it.
        QTest::newRow("unchanged before the backup")
            << now.addDays(-41)
            << "Attention : aucune sauvegarde depuis plus de 30 jours (dernière : " + old + ")." << true;
    }
    void lastBackupOfAnUnchangedDatabase() {
        QFETCH(QDateTime, unchangedSince);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
        const LastBackupNotice notice = describeLastBackup(now.addDays(-40), now, 30, unchangedSince);
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.warning, warning);
    }

    // What the name and the file's first bytes decide: nothing to say without a name, nothing
    // known of a file on a server, blanks around a name are not part of it, and only a file that
    // begins as a backup gets a date; anything else is said for what it is, and stands out.
    void lastBackupOfAName_data() {
        QTest::addColumn<QString>("name");        // "@": a file of the test's own
        QTest::addColumn<QByteArray>("contents"); // "database": a real database
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        // A valid start followed by four more bytes. Nothing after the start makes this a complete
        // backup, so the notice has to rely on the first bytes alone.
        const QByteArray backup = backupStart + QByteArray("gbak", 4);
        QTest::newRow("no name") << "" << backup << "" << false;
        QTest::newRow("blanks only") << "  " << backup << "" << false;
        // The row has no "@", so the local file is not involved. The name alone is enough to tell
        // that the file is elsewhere and that its date cannot be read.
        QTest::newRow("file on a server") << "serveur:/data/famille.fbk" << backup
                                          << "Fichier sur le serveur : la date de sa dernière sauvegarde "
                                             "n'est pas connue ici."
                                          << false;
        // The file is dated the 16th at 21:04 and the clock says the 17th at 10:00: 12 hours and
        // 56 minutes, rounded down to 12 hours.
        QTest::newRow("a backup, named with blanks around")
            << " @ " << backup << "Dernière sauvegarde : hier à 21:04, il y a 12 heures." << false;
        QTest::newRow("no such file")
            << "@.absent" << backup << "Attention : aucune sauvegarde dans ce fichier." << true;
        QTest::newRow("a folder") << "@.d" << backup
                                  << "Attention : ce nom est celui d'un dossier, pas d'une sauvegarde."
                                  << true;
        QTest::newRow("a text file") << "@" << QByteArray("sauvegarde du 16 décembre\n")
                                     << "Attention : ce fichier n'est pas une sauvegarde Firebird." << true;
        // Five bytes are too few, while the seven of backupStart on their own are accepted in
        // lastBackupLineInTheWindow.
        QTest::newRow("the first bytes of a backup only")
            << "@" << backupStart.left(5) << "Attention : ce fichier n'est pas une sauvegarde Firebird."
            << true;
        QTest::newRow("an empty file") << "@" << QByteArray() << "Attention : ce fichier est vide." << true;
        QTest::newRow("the database itself")
            << "@" << QByteArray("database")
            << "Attention : ce fichier est une base de données, pas une sauvegarde." << true;
    }
    void lastBackupOfAName() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("famille.fbk"));
        // "database" is a marker and not the contents: a real database file is created under the
        // backup's name. The fixture returns an error text, so an empty string means success.
        if (contents == "database")
            QCOMPARE(fixtures::createLignoramaDatabase(file), QString());
        else
            testfiles::writeFile(file, contents);
        // Must come after the file is written, because writing sets its date to the present
        // moment.
        setModified(file, QDateTime(QDate(2026, 12, 16), QTime(21, 4)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("famille.fbk.d")));
        // Appending to "@" gives neighbours of the file: "@.d" is the folder made just above, and
        // "@.absent" is never created.
        name.replace(QLatin1Char('@'), file);
        const LastBackupNotice notice =
            lastBackupNoticeFor(name, QDateTime(QDate(2026, 12, 17), QTime(10, 0)), 30);
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.warning, warning);
    }

    // Through the window: the line follows the backup field, reads the warning age from the
    // settings file, is what a screen reader says with the field, and changes after a backup.
    void lastBackupLineInTheWindow() {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("famille.fdb"));
        // A real database is needed here because the click on btnSauve further down makes a real
        // backup of it.
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString old = dir.filePath(QStringLiteral("ancienne.fbk"));
        testfiles::writeFile(old, backupStart);
        // This test uses the computer's clock, so the dates are relative to now and the text is
        // compared only at its beginning and its end.
        setModified(old, QDateTime::currentDateTime().addDays(-10));
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));

        WindowSession s(database, database, old, false);
        TLastBackupLabel* line = s.window.lbDerniereSauvegarde;
        QVERIFY(line->text().startsWith(QStringLiteral("Dernière sauvegarde : le ")));
        QVERIFY(line->text().endsWith(QStringLiteral(", il y a 10 jours.")));
        // No warning age is stored at this point, so the built-in one applies, and ten days are
        // still within it.
        QVERIFY(!line->warning());
        QVERIFY(!line->font().bold());
        QCOMPARE(accessibleDescription(s.window.edNomSauv->lineEdit()), line->text());

        // Seven days in the settings file: ten days old is too old.
        OpenUserSettings();
        // The settings are opened, written and released before the field changes, so that the
        // label finds the new age in the file when it looks again.
        WriteSettingString(QStringLiteral("Sauvegarde"), QStringLiteral("AlerteApresJours"),
                           QStringLiteral("7"));
        ReleaseUserSettings();
        // The line is worked out again when the field changes. Emptying it first makes the return
        // to the same name a change, and also checks that no name gives no text.
        s.window.edNomSauv->setFileName(QString());
        QCOMPARE(line->text(), QString());
        s.window.edNomSauv->setFileName(old);
        QVERIFY2(
            line->text().startsWith(QStringLiteral("Attention : aucune sauvegarde depuis plus de 7 jours")),
            qPrintable(line->text()));
        QVERIFY(line->warning());
        QVERIFY(line->font().bold());
        QCOMPARE(accessibleDescription(s.window.edNomSauv->lineEdit()), line->text());

        s.window.edNomSauv->setFileName(backup);
        QCOMPARE(line->text(), QStringLiteral("Attention : aucune sauvegarde dans ce fichier."));
        // The backup is finished when click() returns, so its file and the new line can be checked
        // at once. The name in the field has not changed: the end of the backup itself must
        // refresh the line.
        s.window.btnSauve->click();
        QVERIFY(QFileInfo::exists(backup));
        QVERIFY2(line->text().startsWith(QStringLiteral("Dernière sauvegarde : aujourd'hui à ")),
                 qPrintable(line->text()));
        QVERIFY(line->text().endsWith(QStringLiteral(", il y a moins d'une minute.")));
        QVERIFY(!line->warning());
        QCOMPARE(accessibleDescription(s.window.edNomSauv->lineEdit()), line->text());

        // The age goes on with the clock while the window stays open.
        const QDateTime later = QDateTime::currentDateTime().addSecs(3 * 3600 + 30);
        // `later` is captured by value because the label class keeps the function after this
        // test's locals are gone, until cleanup() removes it. It lies three hours and 30 seconds
        // ahead, so the age rounds down to 3 hours.
        TLastBackupLabel::setClockForTesting([later] { return later; });
        // Called directly, so the test does not have to wait for the label to update itself.
        line->refresh();
        QVERIFY2(line->text().endsWith(QStringLiteral(", il y a 3 heures.")), qPrintable(line->text()));
    }
};

GB_APP_TEST_MAIN(TestBackupFields)
#include "test_backupfields.moc"
