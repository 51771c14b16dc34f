/*
 * Checks how the administrator's user name and password are set, kept and reset, directly and
 * through the settings dialog. The name goes to the user's settings file, while the password goes
 * to the system's credential store and must not appear in that file. Each test gets its own
 * temporary folders and starts from the defaults; a restart is imitated by dropping the cached
 * settings and choosing the store entry again. Most dialog tests replace the store with a function
 * that accepts, refuses or delays its answer. The messages logged meanwhile are collected and
 * searched for the password at the end.
 */
#include "settings/admincredentials.h"
#include "settings/adminsettingsdialog.h"
#include "settings/usersettings.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::readFile;

// Global because a Qt message handler is a plain function and cannot carry an object. The handler
// does not pass messages on to the previous one.
QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_messages.append(text);
}

// The accented letter shows whether the text survives its way through the store, and the value is
// unusual enough to be searched for in the file and the messages.
const QString secret = QStringLiteral("Pé-secret-4471");

// The session bus address of test_admincredentials_nostore: nothing listens there.
constexpr const char* NoBusAddress = "unix:path=/nonexistent/gardebase-no-session-bus";

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test or table row, and
// cleanupTestCase at the end. Cleanup also runs after a failed test.
class TestAdminCredentials : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Name of the store entry. It contains the process number, so two runs at the same time do not
    // share an entry.
    QString m_storeName;
    QtMessageHandler m_previousHandler = nullptr;

    // The appdata part matches the last location given in init; the two must change together.
    QString settingsPath() const {
        return m_dir->filePath(QStringLiteral("appdata/Gardebase/user_config.ini"));
    }

    // A new run of the program: nothing cached, the file and the store read again.
    void restartProgram() {
        ReleaseUserSettings();
        SetAdminCredentialsStoreForTesting(m_storeName);
    }

private slots:
    void initTestCase() {
        // The tests' own entry, so that a developer's real one is never touched.
        m_storeName = QStringLiteral("Gardebase-tests-%1").arg(QCoreApplication::applicationPid());
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }
    // The store can outlive the process, so the entry is reset here. The reset comes before the
    // old handler is put back, so that its own messages are searched too.
    void cleanupTestCase() {
        SetAdminCredentialsStoreForTesting(m_storeName);
        ResetAdminCredentials();
        qInstallMessageHandler(m_previousHandler);
        for (const QString& message : std::as_const(g_messages))
            QVERIFY2(!message.contains(secret), "the password reached the program's messages");
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("home")) && QDir().mkpath(m_dir->filePath("appdata")));
        // The locations are set before anything touches the settings, so that files are read and
        // written under the temporary directory.
        SetSettingsLocationsForTesting(
            SettingsLocations{m_dir->filePath("programmes/Gardebase"), m_dir->filePath("programmes/"),
                              m_dir->filePath("home"), m_dir->filePath("appdata")});
        restartProgram();
        // The first restart makes the reset act on this test's file and entry; the second drops
        // what the reset left in memory.
        ResetAdminCredentials();
        restartProgram();
    }
    void cleanup() {
        // A test's writer can refer to its local variables, as in dialogWithASlowStore, so it must
        // not stay installed after the test.
        SetAdminPasswordWriterForTesting({});
        ReleaseUserSettings();
        SetSettingsLocationsForTesting(std::nullopt);
    }

    void defaults() {
        QCOMPARE(AdminUserName(), "SYSDBA");
        QCOMPARE(AdminPassword(), "vortexpin");
        // Reading the defaults must not write the section to the file.
        QVERIFY(!readFile(settingsPath()).contains("Administrateur"));
    }

    void changeAndReadBack_data() {
        QTest::addColumn<bool>("settingsOpen");
        QTest::newRow("settings file released") << false;
        // The change must reach the file whether the settings are already open or have been
        // released.
        QTest::newRow("settings file open") << true;
    }
    void changeAndReadBack() {
        QFETCH(bool, settingsOpen);
        if (settingsOpen)
            OpenUserSettings();
        SetAdminCredentials(QStringLiteral("GARDIEN"), secret);
        QCOMPARE(AdminUserName(), "GARDIEN");
        QCOMPARE(AdminPassword(), secret);
        // Whether the machine has a working store is not known in advance. The answer is taken
        // before the restart and decides which password is expected after it.
        const bool stored = AdminPasswordIsStored();

        const QByteArray file = readFile(settingsPath());
        // The line ends are CR LF, on POSIX systems too.
        QVERIFY(file.contains("[Administrateur]\r\nUtilisateur=GARDIEN\r\n"));
        QVERIFY(!file.contains(secret.toUtf8()));

        restartProgram();
        QCOMPARE(AdminUserName(), "GARDIEN");
        // Without a credential store the password was for that run only.
        QCOMPARE(AdminPassword(), stored ? secret : QStringLiteral("vortexpin"));
        QCOMPARE(AdminPasswordIsStored(), stored);
    }

    void resetGoesBackToDefaults() {
        SetAdminCredentials(QStringLiteral("GARDIEN"), secret);
        // The reset is tried with the settings file open, and the section must still be gone from
        // the file when it returns.
        OpenUserSettings();
        ResetAdminCredentials();
        QCOMPARE(AdminUserName(), "SYSDBA");
        QCOMPARE(AdminPassword(), "vortexpin");
        QVERIFY(!readFile(settingsPath()).contains("Administrateur"));
        // The checks are repeated after a restart because the values in memory could hide a name
        // or password left in the file or the store.
        restartProgram();
        QCOMPARE(AdminUserName(), "SYSDBA");
        QCOMPARE(AdminPassword(), "vortexpin");
    }

    void dialogFields() {
        SetAdminCredentials(QStringLiteral("GARDIEN"), secret);
        TFAdminSettings dialog;
        QCOMPARE(dialog.objectName(), "FAdminSettings");
        QCOMPARE(dialog.edUtilisateur->objectName(), "edUtilisateur");
        QCOMPARE(dialog.edMotDePasse->objectName(), "edMotDePasse");
        QCOMPARE(dialog.edUtilisateur->text(), "GARDIEN");
        QCOMPARE(dialog.edMotDePasse->text(), secret);
        QCOMPARE(dialog.edMotDePasse->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.btnDefaut->text(), "&Valeurs par défaut");
        QCOMPARE(dialog.btnAnnuler->text(), "Annuler");
        // The text of the label depends on whether the store kept the password, so both cases are
        // accepted according to its state.
        QVERIFY(dialog.lbStockage->text().contains(AdminPasswordIsStored() ? "est conservé"
                                                                           : "jusqu'à la fermeture"));

        // An empty user name disables OK; the defaults button fills both fields and so enables it
        // again.
        dialog.edUtilisateur->clear();
        QVERIFY(!dialog.btnOK->isEnabled());
        QTest::mouseClick(dialog.btnDefaut, Qt::LeftButton);
        QCOMPARE(dialog.edUtilisateur->text(), "SYSDBA");
        QCOMPARE(dialog.edMotDePasse->text(), "vortexpin");
        QVERIFY(dialog.btnOK->isEnabled());
        // Nothing changes before OK.
        QCOMPARE(AdminUserName(), "GARDIEN");
    }

    void dialogButtons_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK applies") << true;
        QTest::newRow("Annuler changes nothing") << false;
    }
    void dialogButtons() {
        QFETCH(bool, ok);
        // The store is replaced by one that accepts at once, so the result does not depend on the
        // machine.
        SetAdminPasswordWriterForTesting(
            [](const QString&, const AdminPasswordStored& done) { done(true, {}); });
        TFAdminSettings dialog;
        dialog.show();
        // The spaces around the name are removed: AUTRE alone is expected below.
        dialog.edUtilisateur->setText(QStringLiteral("  AUTRE "));
        dialog.edMotDePasse->setText(secret);
        QTest::mouseClick(ok ? dialog.btnOK : dialog.btnAnnuler, Qt::LeftButton);
        // The dialog may close only after the store's answer has been handled, so the test lets
        // events run until it does.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(AdminUserName(), ok ? "AUTRE" : "SYSDBA");
        QCOMPARE(AdminPassword(), ok ? secret : QStringLiteral("vortexpin"));
    }

    void dialogSaysWhenTheFileCannotBeWritten() {
        SetAdminPasswordWriterForTesting(
            [](const QString&, const AdminPasswordStored& done) { done(true, {}); });
        OpenUserSettings();
        // The settings are opened first because the file must exist before its permissions can be
        // changed.
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner));
        TFAdminSettings dialog;
        dialog.show();
        dialog.edUtilisateur->setText(QStringLiteral("AUTRE"));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        // The first OK applies the values but leaves the dialog open, so that the user can read
        // the problem. The second OK accepts and closes it.
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.lbErreur->isHidden());
        QVERIFY(dialog.lbErreur->text().contains("ne sera pas conservé"));
        QCOMPARE(AdminUserName(), "AUTRE"); // for this run
        // OK is disabled while the store is awaited, so the second click has to come after the
        // answer.
        QTRY_VERIFY(!dialog.isWaitingForStore());
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The dialog says the password is kept only once the store has said so, and
    // says so in French when the store refuses it.
    void dialogWithAStoreThatFails() {
        // The text given with the refusal is shown in parentheses inside the dialog's own French
        // sentence.
        SetAdminPasswordWriterForTesting([](const QString&, const AdminPasswordStored& done) {
            done(false, QStringLiteral("trousseau verrouillé"));
        });
        TFAdminSettings dialog;
        dialog.show();
        dialog.edMotDePasse->setText(secret);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QTRY_VERIFY(!dialog.isWaitingForStore());
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.lbErreur->isHidden());
        QVERIFY(
            dialog.lbErreur->text().contains("n'a pas enregistré le mot de passe (trousseau verrouillé)"));
        QVERIFY(!dialog.lbStockage->text().contains("est conservé"));
        QCOMPARE(AdminPassword(), secret); // for this run
        // The password works for this run, but must not be reported as stored.
        QVERIFY(!AdminPasswordIsStored());
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The store's refusal, however long its message, leaves every field at its size and shows
    // the whole message, even in the narrowest dialog.
    void dialogKeepsItsSizesWithTheProblemShown_data() {
        QTest::addColumn<int>("width"); // 0: as the dialog opens
        QTest::newRow("as it opens") << 0;
        // The 1 is only a flag: any value but 0 makes the test shrink the dialog to its minimum
        // width.
        QTest::newRow("narrowest") << 1;
    }
    void dialogKeepsItsSizesWithTheProblemShown() {
        QFETCH(int, width);
        SetAdminPasswordWriterForTesting([](const QString&, const AdminPasswordStored& done) {
            done(false, QStringLiteral("absent ou sans réponse"));
        });
        OpenUserSettings();
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner)); // two problems at once
        TFAdminSettings dialog;
        dialog.show();
        // Sizes mean something only once the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (width)
            dialog.resize(dialog.minimumWidth(), dialog.height());
        dialog.edUtilisateur->setText(QStringLiteral("AUTRE"));
        dialog.edMotDePasse->setText(secret);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QTRY_VERIFY(!dialog.isWaitingForStore());
        QVERIFY(dialog.lbErreur->isVisible());
        // Lets the layout make room for the error label, which has just become visible, before the
        // heights are measured.
        QCoreApplication::processEvents();
        for (QWidget* field :
             {static_cast<QWidget*>(dialog.edUtilisateur), static_cast<QWidget*>(dialog.edMotDePasse),
              static_cast<QWidget*>(dialog.btnOK)}) {
            // A field squeezed by the longer text would fall below its minimum size hint, the
            // least height at which its content fits.
            QVERIFY2(field->height() >= field->minimumSizeHint().height(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(field->objectName())
                                    .arg(field->height())
                                    .arg(field->minimumSizeHint().height())));
        }
        for (QLabel* text : {dialog.lbStockage, dialog.lbErreur}) {
            // For wrapped text the height needed depends on the width. The label must be at least
            // that tall and, below, lie wholly inside the dialog.
            QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(text->objectName())
                                    .arg(text->height())
                                    .arg(text->heightForWidth(text->width()))));
            QVERIFY(dialog.rect().contains(text->geometry()));
        }
        QVERIFY(dialog.lbErreur->text().contains("ne sera pas conservé"));
        QVERIFY(dialog.lbErreur->text().contains("(absent ou sans réponse)"));
    }

    // The real credential store, unreachable (no messaging bus: run by the test
    // test_admincredentials_nostore): the dialog says so in French, and only in French.
    void realStoreRefusalIsSaidInFrench() {
        // With a normal session bus a real store might accept the password or ask the user
        // something, so the test is skipped unless the address is the unreachable one.
        if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") != QLatin1String(NoBusAddress))
            QSKIP("run by test_admincredentials_nostore, where no credential store can answer");
        TFAdminSettings dialog;
        dialog.show();
        dialog.edMotDePasse->setText(secret);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        // The real store gets ten seconds, longer than the default wait of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWaitingForStore(), 10000);
        QVERIFY(dialog.lbErreur->isVisible());
        const QString shown = dialog.lbErreur->text();
        // The pattern is anchored at both ends and admits four reasons only, so a message from the
        // system in another language, or added to the sentence, makes the test fail.
        const QRegularExpression expected(QStringLiteral(
            "^Le gestionnaire d'identifiants du système n'a pas enregistré le mot de passe \\((absent ou "
            "sans "
            "réponse|non disponible sur ce système|accès refusé|accès non permis)\\) : il servira jusqu'à la "
            "fermeture du programme, mais ne sera pas conservé\\.$"));
        QVERIFY2(expected.match(shown).hasMatch(), qPrintable(shown));
        QCOMPARE(AdminPassword(), secret);
        QVERIFY(!AdminPasswordIsStored());
    }

    // A store that asks the user something first (a new keyring's password) is
    // waited for as long as it takes; Annuler stops waiting.
    void dialogWithASlowStore_data() {
        // The outcome decides both what the store answers and what is checked afterwards.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("kept after a long question") << "kept";
        QTest::newRow("refused after a question") << "refused";
        QTest::newRow("Annuler while the store asks") << "cancelled";
    }
    void dialogWithASlowStore() {
        QFETCH(QString, outcome);
        AdminPasswordStored answer;
        // The writer keeps the callback and returns without calling it, like a store still asking
        // the user. The test calls it later, when it chooses.
        SetAdminPasswordWriterForTesting(
            [&answer](const QString&, const AdminPasswordStored& done) { answer = done; });
        TFAdminSettings dialog;
        dialog.show();
        dialog.edMotDePasse->setText(secret);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QVERIFY(answer);
        QVERIFY(dialog.isWaitingForStore());
        QVERIFY(!dialog.lbStockage->text().contains("est conservé"));
        // OK is blocked so that a second request cannot start during the wait, while Annuler stays
        // usable.
        QVERIFY(!dialog.btnOK->isEnabled());
        QVERIFY(dialog.btnAnnuler->isEnabled());
        // The password serves for this run before the store has answered.
        QCOMPARE(AdminPassword(), secret);
        if (outcome == "kept") {
            QTest::qWait(3500); // longer than any fixed limit a store could be given
            QVERIFY(dialog.isVisible() && dialog.isWaitingForStore());
        }

        if (outcome == "cancelled") {
            // Annuler here ends the wait, not the change: the password was applied when OK was
            // clicked and stays in use.
            QTest::mouseClick(dialog.btnAnnuler, Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            answer(true, {}); // the store's late answer is still taken
            QCoreApplication::processEvents();
            QCOMPARE(AdminPassword(), secret);
            QVERIFY(AdminPasswordIsStored());
            return;
        }
        answer(outcome == "kept", QStringLiteral("refusé"));
        if (outcome == "kept") {
            // Acceptance closes the dialog without a second click, whereas a refusal leaves it
            // open with the reason shown.
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(AdminPasswordIsStored());
        } else {
            QTRY_VERIFY(!dialog.isWaitingForStore());
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.lbErreur->text().contains("n'a pas enregistré le mot de passe (refusé)"));
            QVERIFY(!AdminPasswordIsStored());
        }
        // Whatever the store answered, the password stays in use for this run.
        QCOMPARE(AdminPassword(), secret);
    }
};

// The dialogs are widgets, so this needs the full QTEST_MAIN and a display platform, unlike a test
// that runs without a GUI.
QTEST_MAIN(TestAdminCredentials)
#include "test_admincredentials.moc"
