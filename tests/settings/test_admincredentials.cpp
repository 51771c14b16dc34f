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
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::readFile;

QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_messages.append(text);
}

const QString secret = QStringLiteral("Pé-secret-4471");

} // namespace

class TestAdminCredentials : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_storeName;
    QtMessageHandler m_previousHandler = nullptr;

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
        SetSettingsLocationsForTesting(
            SettingsLocations{m_dir->filePath("programmes/Gardebase"), m_dir->filePath("programmes/"),
                              m_dir->filePath("home"), m_dir->filePath("appdata")});
        restartProgram();
        ResetAdminCredentials();
        restartProgram();
    }
    void cleanup() {
        ReleaseUserSettings();
        SetSettingsLocationsForTesting(std::nullopt);
    }

    void defaults() {
        QCOMPARE(AdminUserName(), "SYSDBA");
        QCOMPARE(AdminPassword(), "vortexpin");
        QVERIFY(!readFile(settingsPath()).contains("Administrateur"));
    }

    void changeAndReadBack_data() {
        QTest::addColumn<bool>("settingsOpen");
        QTest::newRow("settings file released") << false;
        QTest::newRow("settings file open") << true;
    }
    void changeAndReadBack() {
        QFETCH(bool, settingsOpen);
        if (settingsOpen)
            OpenUserSettings();
        SetAdminCredentials(QStringLiteral("GARDIEN"), secret);
        QCOMPARE(AdminUserName(), "GARDIEN");
        QCOMPARE(AdminPassword(), secret);
        const bool stored = AdminPasswordIsStored();

        const QByteArray file = readFile(settingsPath());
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
        OpenUserSettings();
        ResetAdminCredentials();
        QCOMPARE(AdminUserName(), "SYSDBA");
        QCOMPARE(AdminPassword(), "vortexpin");
        QVERIFY(!readFile(settingsPath()).contains("Administrateur"));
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
        QVERIFY(dialog.lbStockage->text().contains(AdminPasswordIsStored() ? "est conservé"
                                                                           : "jusqu'à la fermeture"));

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
        TFAdminSettings dialog;
        dialog.show();
        dialog.edUtilisateur->setText(QStringLiteral("  AUTRE "));
        dialog.edMotDePasse->setText(secret);
        QTest::mouseClick(ok ? dialog.btnOK : dialog.btnAnnuler, Qt::LeftButton);
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(AdminUserName(), ok ? "AUTRE" : "SYSDBA");
        QCOMPARE(AdminPassword(), ok ? secret : QStringLiteral("vortexpin"));
    }

    void dialogSaysWhenTheFileCannotBeWritten() {
        OpenUserSettings();
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner));
        TFAdminSettings dialog;
        dialog.show();
        dialog.edUtilisateur->setText(QStringLiteral("AUTRE"));
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.lbErreur->isHidden());
        QVERIFY(dialog.lbErreur->text().contains("ne sera pas conservé"));
        QCOMPARE(AdminUserName(), "AUTRE"); // for this run
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestAdminCredentials)
#include "test_admincredentials.moc"
