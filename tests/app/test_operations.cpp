// Backup and restore through the main window, end to end: the embedded engine for files on
// this computer, the loopback server for host:path names, the real gbak.
#include "app/filenameedit.h"
#include "app/screencursor.h"
#include "app/tfmain.h"
#include "dialogs/formatargs.h"
#include "driver/ibdatabase.h"
#include "resources/u_restorestrings.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace u_restorestrings;

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

const QString SavingWithGbak = QStringLiteral("Sauvegarde par Gbak.");
const QString ErrorsWhileSaving = QStringLiteral("Erreurs au cours de la sauvegarde.");
const QString SaveEnded = QStringLiteral("Sauvegarde terminée.");

QString server() {
    return fixtures::testServer();
}

#define REQUIRE_SERVER()                                                                                     \
    if (server().isEmpty())                                                                                  \
    QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test")

QString onServer(const QString& path) {
    return server() + QLatin1Char(':') + path;
}

// Restores a backup with gbak into a new database; empty on success, else gbak's output.
QString gbakRestore(const QString& backup, const QString& database) {
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.setStandardInputFile(QProcess::nullDevice());
    gbak.start(QStringLiteral("gbak"),
               {QStringLiteral("-R"), QStringLiteral("O"), backup, database, QStringLiteral("-USER"),
                QStringLiteral("SYSDBA"), QStringLiteral("-PAS"), fixtures::testServerPassword()});
    gbak.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(gbak.readAll());
    return gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0 ? QString() : output;
}

QString versionOf(const QString& database) {
    return fixtures::queryFirstValue(database, QStringLiteral("select VER_VERSION from T_VERSION_BASE"),
                                     fixtures::testServerPassword());
}

QStringList logLines(const TFMain& window) {
    const QString text = window.MemoInfos->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// The database field as the previous run left it: the show step checks that database.
void storeDatabaseField(const QString& name) {
    OpenUserSettings();
    WriteSettingString(QStringLiteral("FMain"), QStringLiteral("edNomBase.Text"), name);
    WriteSettingInteger(QStringLiteral("FMain"), QStringLiteral("edNomBase.ItemIndex"), -1);
}

// The window as a user finds it: shown, its database checked, the two fields filled.
struct Session {
    Session(const QString& checkedDatabase, const QString& databaseText, const QString& backupText) {
        storeDatabaseField(checkedDatabase);
        window.show();
        window.edNomBase->setEditText(databaseText);
        window.edNomSauv->setFileName(backupText);
        messages.clear();
    }
    ~Session() {
        window.hide();
        window.ibd_BASE->Close();
    }
    MessageRecorder messages;
    ToolkitBoxAnswerer boxes;
    TFMain window;
};

// gbak's verbose lines, and the version lines that -Z adds (indented).
bool startsWithGbak(const QString& line) {
    return line.startsWith(QLatin1String("gbak:")) || line.startsWith(QLatin1Char('\t'));
}

} // namespace

class TestOperations : public QObject {
    Q_OBJECT

public:
    explicit TestOperations(IsolatedHome&) {}

private slots:
    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { SetScreenCursor(std::nullopt); }

    void localBackupThroughTheService() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("sauvegardes/jour/famille.fbk"); // folders created on the way
        Session s(database, database, backup);
        QVERIFY(s.window.databaseOk());

        s.window.btnSauve->click();
        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_confirm_you_asked_database_saving, {database, backup}));
        QCOMPARE(s.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(s.messages.last().buttons, buttons({Yes, No}));
        QCOMPARE(s.messages.last().owner.data(), &s.window);
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(logLines(s.window), QStringList{SaveEnded});
        QCOMPARE(items(s.window.edNomBase), QStringList{database});
        QCOMPARE(s.window.edNomBase->currentIndex(), 0);
        QCOMPARE(filesIn(path("sauvegardes/jour")), QStringList{"famille.fbk"});

        // The backup is a real one: gbak restores it and the structure reads.
        const QString copy = path("copie.fdb");
        QCOMPARE(gbakRestore(backup, copy), QString());
        QCOMPARE(versionOf(copy), QStringLiteral("2024"));
    }

    // Blanks around the names do not change which database is backed up.
    void blanksAroundTheNames() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("famille.fbk");
        Session s(database, QStringLiteral("  ") + database + QStringLiteral(" "),
                  QStringLiteral(" ") + backup);
        s.window.btnSauve->click();
        QCOMPARE(logLines(s.window), QStringList{SaveEnded});
        QCOMPARE(gbakRestore(backup, path("copie.fdb")), QString());
        QCOMPARE(versionOf(path("copie.fdb")), QStringLiteral("2024"));
    }

    void serverDatabaseBackedUpAndRestoredByGbak() {
        REQUIRE_SERVER();
        const QString database = onServer(path("serveur.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        const QString backup = path("serveur.fbk");
        Session s(database, database, backup);
        QVERIFY(!s.window.databaseOk());

        s.window.btnSauve->click();
        QStringList log = logLines(s.window);
        QVERIFY2(log.size() > 4, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(0), SavingWithGbak);
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -B \"%1\" \"%2\" -USER SYSDBA -Z -V")
                     .arg(database, backup));
        for (const QString& line : log.mid(2, log.size() - 3))
            QVERIFY2(startsWithGbak(line), qPrintable(line));
        QCOMPARE(log.last(), SaveEnded);
        QVERIFY(log.contains(QStringLiteral("gbak:creating file ") + backup));
        QVERIFY(!s.window.MemoInfos->toPlainText().contains(fixtures::testServerPassword()));
        QCOMPARE(filesIn(folder()), (QStringList{"serveur.fbk", "serveur.fdb"}));

        const QString copy = onServer(path("copie.fdb"));
        s.window.edNomBase->setEditText(copy);
        s.window.btnRestore->click();
        log = logLines(s.window);
        QVERIFY2(log.size() > 3, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(0), rb_restoring_with_gbak);
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -R O \"%1\" \"%2\" -USER SYSDBA -V")
                     .arg(backup, copy));
        for (const QString& line : log.mid(2, log.size() - 3))
            QVERIFY2(startsWithGbak(line), qPrintable(line));
        QCOMPARE(log.last(), rb_restore_ended);
        QCOMPARE(versionOf(copy), QStringLiteral("2024"));
        QCOMPARE(items(s.window.edNomBase), (QStringList{database, copy}));
    }

    void restoreByTheServiceAfterASuccessfulCheck() {
        const QString checked = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(checked), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(checked, backup), QString());
        // A new name typed after the check (no new check): the service restores into it.
        const QString target = path("restauree.fdb");
        Session s(checked, target, backup);
        QVERIFY(s.window.databaseOk());
        QVERIFY(s.window.adminRights());

        s.window.btnRestore->click();
        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_confirm_you_asked_database_restoring, {target, backup}));
        QCOMPARE(s.boxes.texts.size(), 1); // the component's own confirmation, answered OK
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(logLines(s.window), QStringList{rb_restore_ended});
        QVERIFY(!s.window.ibd_BASE->Connected());
        QCOMPARE(versionOf(target), QStringLiteral("2024"));
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb", "restauree.fdb"}));
    }

    void cancellingTheComponentsConfirmationReportsNothingDone() {
        const QString checked = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(checked), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(checked, backup), QString());
        Session s(checked, path("restauree.fdb"), backup);
        s.boxes.answer(QMessageBox::Cancel);
        s.window.btnRestore->click();
        QCOMPARE(s.boxes.progressWindows, 0);
        QCOMPARE(logLines(s.window), QStringList());
        QVERIFY(!QFileInfo::exists(path("restauree.fdb")));
    }

    void restoreByGbakAfterAFailedCheck() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(source, backup), QString());
        const QString target = path("nouvelle.fdb");
        Session s(target, target, backup);
        QVERIFY(!s.window.databaseOk());

        s.window.btnRestore->click();
        const QStringList log = logLines(s.window);
        QVERIFY2(log.size() > 3, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(0), rb_restoring_with_gbak);
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -R O \"%1\" \"%2\" -USER SYSDBA -V")
                     .arg(backup, target));
        QCOMPARE(log.last(), rb_restore_ended);
        QCOMPARE(s.boxes.progressWindows, 0);
        QCOMPARE(versionOf(target), QStringLiteral("2024"));
    }

    void refusals_data() {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("databaseText"); // "@" stands for an existing database file
        QTest::addColumn<QString>("backupText");
        QTest::addColumn<QString>("message");

        const QString existing = QStringLiteral("@");
        QTest::newRow("backup without a database") << false << ""
                                                   << "/x.fbk" << rb_database_not_defined;
        QTest::newRow("backup without a backup file") << false << "/x.fdb"
                                                      << "" << rb_save_file_not_defined;
        QTest::newRow("restore without a database") << true << ""
                                                    << "/x.fbk" << rb_database_not_defined;
        QTest::newRow("restore without a backup file") << true << "/x.fdb"
                                                       << "" << rb_save_file_not_defined;
        QTest::newRow("restore target without a separator")
            << true << "serveur:famille.fdb"
            << "/x.fbk"
            << FormatArgs(rb_database_to_restore_must_be_in_you_home,
                          {QStringLiteral("serveur:famille.fdb")}) +
                   QStringLiteral("Gardez vos informations. La restauration peu les effacer.");
        QTest::newRow("restore onto an existing database")
            << true << existing << "/x.fbk"
            << FormatArgs(rb_database_to_restore_must_not_exist, {existing}) + rb_keep_you_data;
        QTest::newRow("restore onto an existing database typed with a blank")
            << true << QStringLiteral(" ") + existing << "/x.fbk"
            << FormatArgs(rb_database_to_restore_must_not_exist, {QStringLiteral(" ") + existing}) +
                   rb_keep_you_data;
    }
    void refusals() {
        QFETCH(bool, restore);
        QFETCH(QString, databaseText);
        QFETCH(QString, backupText);
        QFETCH(QString, message);

        const QString existing = path("existante.fdb");
        writeFile(existing, "une base");
        databaseText.replace(QLatin1Char('@'), existing);
        message.replace(QLatin1Char('@'), existing);

        Session s(QString(), databaseText, backupText);
        s.window.MemoInfos->setPlainText(QStringLiteral("journal d'avant"));
        QPushButton* button = restore ? s.window.btnRestore : s.window.btnSauve;
        bool lockedMeanwhile = false;
        connect(s.window.MemoInfos, &QPlainTextEdit::textChanged, this,
                [&] { lockedMeanwhile |= s.window.busy(); });
        button->click();

        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().text, message);
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        QCOMPARE(s.messages.last().buttons, buttons({Cancel}));
        QCOMPARE(s.messages.last().owner.data(), &s.window);
        QCOMPARE(s.messages.last().style, BoldText);
        QCOMPARE(s.window.MemoInfos->toPlainText(), QStringLiteral("journal d'avant"));
        QVERIFY(!lockedMeanwhile);
        QCOMPARE(s.window.edNomBase->count(), 0);
        QCOMPARE(readFile(existing), QByteArray("une base"));
    }

    void noToTheConfirmationChangesNothing_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void noToTheConfirmationChangesNothing() {
        QFETCH(bool, restore);
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(database, backup), QString());
        const QByteArray backupBefore = readFile(backup);
        const QString target = restore ? path("nouvelle.fdb") : database;

        Session s(database, target, backup);
        s.window.MemoInfos->setPlainText(QStringLiteral("journal d'avant"));
        s.messages.answer(DialogResult::No);
        (restore ? s.window.btnRestore : s.window.btnSauve)->click();

        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(s.window.MemoInfos->toPlainText(), QStringLiteral("journal d'avant"));
        QCOMPARE(s.window.edNomBase->count(), 0);
        QCOMPARE(readFile(backup), backupBefore);
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
        QCOMPARE(s.boxes.progressWindows, 0);
    }

    void existingBackupSurvivesAFailedBackupByGbak() {
        REQUIRE_SERVER();
        const QString backup = path("famille.fbk");
        writeFile(backup, "la sauvegarde d'hier");
        const QString missing = onServer(path("absente.fdb"));
        Session s(QString(), missing, backup);

        s.window.btnSauve->click();
        const QStringList log = logLines(s.window);
        QCOMPARE(log.first(), SavingWithGbak);
        QCOMPARE(log.last(), ErrorsWhileSaving);
        QVERIFY(!log.contains(SaveEnded));
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(filesIn(folder()), QStringList{"famille.fbk"});
    }

    void existingBackupSurvivesAFailedOpening() {
        const QString notADatabase = path("famille.fdb");
        writeFile(notADatabase, "ceci n'est pas une base de données");
        const QString backup = path("famille.fbk");
        writeFile(backup, "la sauvegarde d'hier");
        Session s(QString(), notADatabase, backup);

        s.window.btnSauve->click();
        // The opening explains itself; the save that follows finds no attached database.
        QVERIFY(s.messages.count() >= 3);
        QCOMPARE(s.messages.last().text, QStringLiteral("Cannot connect using an unattached database"));
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        QCOMPARE(s.messages.last().buttons, buttons({Cancel}));
        QCOMPARE(logLines(s.window), QStringList());
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
        QVERIFY(!s.window.busy());
    }

    // The service reports its failure in its own window and returns normally: the log must
    // not say that the backup was made.
    void failedServiceBackupIsReportedAsAFailure() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString folderAsBackup = path("dossier");
        QVERIFY(QDir().mkpath(folderAsBackup));
        Session s(database, database, folderAsBackup);

        s.window.btnSauve->click();
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(s.boxes.texts.size(), 1); // the service's error
        QCOMPARE(logLines(s.window), QStringList{ErrorsWhileSaving});
        QVERIFY(QFileInfo(folderAsBackup).isDir());
    }

    void failedServiceRestoreLeavesNoDatabase() {
        const QString checked = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(checked), QString());
        const QString notABackup = path("famille.fbk");
        writeFile(notABackup, QByteArray(4096, 'x'));
        const QString target = path("restauree.fdb");
        Session s(checked, target, notABackup);
        QVERIFY(s.window.databaseOk());

        s.window.btnRestore->click();
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(logLines(s.window), QStringList{rb_errors_while_restoring});
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
    }

    void failedGbakRestoreLeavesNoPartialDatabase() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString complete = path("complete.fbk");
        QCOMPARE(fixtures::gbakBackup(source, complete), QString());
        const QByteArray bytes = readFile(complete);
        const QString truncated = path("tronquee.fbk");
        writeFile(truncated, bytes.left(bytes.size() * 2 / 3));
        const QString target = path("nouvelle.fdb");
        Session s(target, target, truncated);

        s.window.btnRestore->click();
        const QStringList log = logLines(s.window);
        QCOMPARE(log.first(), rb_restoring_with_gbak);
        QCOMPARE(log.last(), rb_errors_while_restoring);
        QVERIFY(!QFileInfo::exists(target));
    }

    void windowIsLockedWhileGbakRuns() {
        REQUIRE_SERVER();
        const QString database = onServer(path("serveur.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        Session s(QString(), database, path("serveur.fbk"));
        s.window.cbFichierLocal->setEnabled(false);
        SetScreenCursor(Qt::CrossCursor);

        struct Seen {
            bool sampled = false;
            bool busy = false;
            bool buttonsUsable = true;
            bool fieldsUsable = true;
            bool logEnabled = false;
            std::optional<Qt::CursorShape> cursor;
            bool closed = true;
        } seen;
        connect(s.window.MemoInfos, &QPlainTextEdit::textChanged, this, [&] {
            if (seen.sampled || !s.window.MemoInfos->toPlainText().contains(QLatin1String("\ngbak:")))
                return;
            seen.sampled = true;
            seen.busy = s.window.busy();
            seen.buttonsUsable = s.window.btnSauve->isEnabled() || s.window.btnRestore->isEnabled() ||
                                 s.window.btnQuitter->isEnabled();
            seen.fieldsUsable = s.window.edNomBase->isEnabled() || s.window.edNomSauv->isEnabled();
            seen.logEnabled = !s.window.MemoInfos->testAttribute(Qt::WA_ForceDisabled);
            seen.cursor = ScreenCursor();
            seen.closed = s.window.close();
        });
        s.window.btnSauve->click();

        QVERIFY(seen.sampled);
        QVERIFY(seen.busy);
        QVERIFY(!seen.buttonsUsable);
        QVERIFY(!seen.fieldsUsable);
        QVERIFY(seen.logEnabled);
        QCOMPARE(seen.cursor, std::optional<Qt::CursorShape>(Qt::WaitCursor));
        QVERIFY(!seen.closed);
        QVERIFY(s.window.isVisible());

        QCOMPARE(logLines(s.window).last(), SaveEnded);
        QVERIFY(!s.window.busy());
        QVERIFY(s.window.btnSauve->isEnabled());
        QVERIFY(s.window.edNomBase->isEnabled());
        QVERIFY(!s.window.cbFichierLocal->isEnabled());
        QCOMPARE(ScreenCursor(), std::optional<Qt::CursorShape>(Qt::CrossCursor));
        QVERIFY(s.window.close());
    }

private:
    QString path(const char* relative) const { return m_folder->filePath(QLatin1String(relative)); }
    QString folder() const { return m_folder->path(); }

    // A folder of its own for each test.
    std::unique_ptr<QTemporaryDir> m_folder;
};

GB_APP_TEST_MAIN(TestOperations)
#include "test_operations.moc"
