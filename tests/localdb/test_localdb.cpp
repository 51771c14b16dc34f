/*
 * Runs the local database component on real Firebird databases, in-process and through a loopback
 * server, and checks both the files left on disk and what its windows showed. MainConnection plays
 * the main window: opening its database makes the component ask the handler for the path and
 * create a missing file from the archive. A ModalWatcher on the same windows records and answers
 * them, so an answer must be queued before the call that asks for it. initTestCase() prepares the
 * backup and the script the other tests share; a test that lists a folder's files uses a temporary
 * folder of its own.
 */
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "driver/standardinput.h"
#include "localdb/restoretarget.h"
#include "localdb/tiblocaldbsupport.h"
#include "platform/systemfolders.h"
#include "servicewindows/serviceprogresswindow.h"
#include "servicewindows/servicewindows.h"
#include "settings/admincredentials.h"
#include "tests/localdb/modalwatcher.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::filesIn;
using testfiles::writeFile;

// The last line expected from a restore that ran to its end; finding it last in a window shows
// that the output was followed all the way.
const QString completionLine = QStringLiteral("gbak:adjusting the ONLINE and FORCED WRITES flags");
const QString unattached = QStringLiteral("Cannot connect using an unattached database");

// The main window's connection, its transaction and the component watching it,
// configured as the main window does; the database-name handler answers `typed`.
struct MainConnection {
    // Members are destroyed in reverse order, so the component goes before the windows and the
    // database whose addresses it was given, and the transaction before its database. Keep this
    // order when adding members.
    TIBDatabase database;
    TIBTransaction transaction;
    // What the user sees of the component: its windows.
    ServiceWindows windows;
    TIBLocalDBSupport support;
    QString typed;

    // Without an archive, a missing database cannot be created. No password is set here, so a test
    // that attaches through the server relies on the component to supply one.
    explicit MainConnection(const QString& typedName, const QString& archive = QString()) : typed(typedName) {
        database.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("lc_ctype=utf8");
        transaction.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                             << QStringLiteral("nowait");
        database.setDefaultTransaction(&transaction);
        support.setFrontEnd(&windows);
        support.setDatabase(&database);
        support.setDatabaseName(QStringLiteral("Lignorama.fdb"));
        support.setEmptyDBArchive(archive);
        support.setUpgradeConfFile(QStringLiteral("upgrade.conf"));
        support.setSectionHeaderTemplate(QStringLiteral("Version.%.3d"));
        // The handler keeps `this` and reads `typed` when it is called, so the structure must stay
        // where it was built.
        support.OnGetDatabaseName = [this](QString& path) { path = typed; };
    }
};

// One value read through a connection of its own (the test process holds the
// in-process engine, so another program could not open the file meanwhile).
QString valueIn(const QString& databaseName, const QString& sql) {
    TIBDatabase database;
    TIBTransaction transaction;
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(databaseName);
    // No component watches this connection, so the password has to be given here.
    database.Params() << QStringLiteral("user_name=SYSDBA")
                      << QStringLiteral("password=") + fixtures::testServerPassword()
                      << QStringLiteral("lc_ctype=utf8");
    database.Open();
    transaction.StartTransaction();
    TIBSQL query(&database, &transaction);
    query.setSQL(sql);
    query.ExecQuery();
    // A query without a row gives an empty string. Trimming removes the blanks Firebird pads CHAR
    // values with.
    return query.Eof() ? QString() : query.FieldAsString(0).trimmed();
}

// Runs one statement on a connection of its own and commits it, so that a connection opened
// afterwards sees the change. It has no component to fill in credentials either, hence the
// explicit password.
void execIn(const QString& databaseName, const QString& sql) {
    TIBDatabase database;
    TIBTransaction transaction;
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(databaseName);
    database.Params() << QStringLiteral("user_name=SYSDBA")
                      << QStringLiteral("password=") + fixtures::testServerPassword();
    database.Open();
    transaction.StartTransaction();
    TIBSQL statement(&database, &transaction);
    statement.setSQL(sql);
    statement.ExecQuery();
    transaction.Commit();
}

// Copies only the beginning of a file, to imitate a backup cut short: with a fraction of 0.6, a
// file of 1,000,000 bytes gives its first 600,000. The target's path is returned in every case,
// even when the source cannot be opened and nothing is written.
QString copyTruncated(const QString& source, const QString& target, double fraction) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return target;
    QFile out(target);
    if (out.open(QIODevice::WriteOnly))
        out.write(in.read(qint64(in.size() * fraction)));
    return target;
}

// Firebird takes "host:path" for a database on that server, so the "server" rows get the server's
// name and a colon. Other rows get an empty prefix, and the bare path is opened in-process.
QString prefixFor(const QString& way) {
    return way == QLatin1String("server") ? fixtures::testServer() + QLatin1Char(':') : QString();
}

} // namespace

class TestLocalDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void attachRulesUseTheNameAsTypedAndFillMissingCredentials();
    void folderThatCannotBeMadeEndsTheAttachment();
    void disabledComponentLeavesAttachmentsAlone();
    void missingArchiveFailsAndLeavesNoFile_data();
    void missingArchiveFailsAndLeavesNoFile();
    void missingDatabaseIsCreatedFromTheArchive_data();
    void missingDatabaseIsCreatedFromTheArchive();
    void brokenArchiveDropsTheNewDatabase_data();
    void brokenArchiveDropsTheNewDatabase();

    void saveNeedsAnAttachedConnection();
    void saveWhenDisabled();
    void saveStreamsLinesIntoItsWindow_data();
    void saveStreamsLinesIntoItsWindow();
    void saveServiceErrorIsShownNotRaised();
    void failedSaveKeepsThePreviousBackup();

    void restoreAnsweredCancelDoesNothing();
    void restoreNeedsAnAttachedConnectionAfterTheConfirmation();
    void restoreReplacesTheDatabase_data();
    void restoreReplacesTheDatabase();
    void restoreOfABadBackupKeepsTheDatabase_data();
    void restoreOfABadBackupKeepsTheDatabase();
    void restoreWithoutBackupAsksForOne();
    void restoreIntoTheNamedTarget_data();
    void restoreIntoTheNamedTarget();
    void restoreIntoTheNamedTargetNeverReplacesIt_data();
    void restoreIntoTheNamedTargetNeverReplacesIt();
    void restoreRefusesADatabaseInUse();

    void progressWindowIsNamed_data();
    void progressWindowIsNamed();
    void stopButtonIsWhole();

private:
    // Holds the shared source database, its backup and the script, and is removed with the test
    // object. Its file list is not checked, since several tests add to it.
    QTemporaryDir m_dir;
    // Restoring it gives version 2024 and three rows in INDIVIDU, the values the tests look for.
    QString m_backup;
    QString m_sqlArchive;
};

// Qt Test runs this before the other tests and runs none of them if it fails, so they can rely on
// the backup and the script being there.
void TestLocalDb::initTestCase() {
    QVERIFY(EnsureStandardInputIsNull());
    // The administrator password is the default one, whatever this machine's store holds.
    SetAdminCredentialsStoreForTesting(QStringLiteral("Gardebase-tests-localdb"));
    QVERIFY(m_dir.isValid());
    // A missing server fails the run instead of skipping rows, so that the server half of the
    // tests cannot drop out unnoticed.
    if (fixtures::testServer().isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: the loopback server is needed");
    const QString source = m_dir.filePath(QStringLiteral("source.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
    m_backup = m_dir.filePath(QStringLiteral("source.fbk"));
    QCOMPARE(fixtures::gbakBackup(source, m_backup), QString());

    // The script makes the same version table as the backup, so one check serves both kinds of
    // archive. SET TERM changes the terminator to ^ around the procedure; otherwise the semicolon
    // inside its body would end the statement too early.
    m_sqlArchive = m_dir.filePath(QStringLiteral("vide.sql"));
    writeFile(m_sqlArchive,
              "SET SQL DIALECT 3;\n"
              "create table T_VERSION_BASE (VER_VERSION integer not null, VER_DATE timestamp);\n"
              "insert into T_VERSION_BASE values (2024, current_timestamp);\n"
              "create table INDIVIDU (CLE_FICHE integer not null primary key, NOM varchar(60));\n"
              "SET TERM ^ ;\n"
              "create procedure VIDER as begin delete from INDIVIDU; end^\n"
              "SET TERM ; ^\n"
              "commit;\n");
}

void TestLocalDb::attachRulesUseTheNameAsTypedAndFillMissingCredentials() {
    // Folders that do not exist yet, accents and a trailing blank: the file is
    // made exactly where the text says.
    const QString typed = m_dir.filePath(QStringLiteral("Généalogie/Famille Dupont/famille é.fdb "));
    MainConnection main(typed, m_backup);
    // A password and a role other than the defaults: opening must leave both as they are.
    main.database.Params() << QStringLiteral("password=autre") << QStringLiteral("sql_role_name=LECTEUR");
    ModalWatcher watcher(main.windows);
    main.database.Open();

    QVERIFY(main.database.Connected());
    QCOMPARE(main.database.databaseName(), typed);
    QVERIFY(QFile::exists(typed));
    // The component has turned this option on; with the component disabled it stays off, as
    // disabledComponentLeavesAttachmentsAlone() checks.
    QVERIFY(main.database.createIfNotExists());
    // The caller's credentials (the answers of the login window among them) are the ones used.
    QCOMPARE(main.database.Params(),
             (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=utf8"),
                          QStringLiteral("password=autre"), QStringLiteral("sql_role_name=LECTEUR")}));
    // The services get the credentials and the role but not lc_ctype, which concerns the
    // attachment only.
    QCOMPARE(main.support.serviceParams(),
             (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=autre"),
                          QStringLiteral("sql_role_name=LECTEUR")}));
    main.database.Close();

    // Left empty, they are the administrator's.
    main.database.Params() = QStringList{QStringLiteral("user_name="), QStringLiteral("password=")};
    main.database.Open();
    // Only the two empty entries are filled in: the list was replaced as a whole, and neither the
    // character set nor the role comes back.
    QCOMPARE(main.database.Params(),
             (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=vortexpin")}));
    main.database.Close();

    // The handler decides even when the name changed in between.
    main.database.setDatabaseName(QStringLiteral("ailleurs.fdb"));
    main.database.Open();
    QCOMPARE(main.database.databaseName(), typed);
    QCOMPARE(watcher.progress.size(), 1); // created once, from the archive
}

void TestLocalDb::folderThatCannotBeMadeEndsTheAttachment() {
    QTemporaryDir dir;
    // A plain file where a folder is needed: nothing can be created beneath it, whatever rights
    // the test runs with.
    const QString blocker = dir.filePath(QStringLiteral("fichier"));
    writeFile(blocker, "un fichier, pas un dossier");
    MainConnection main(blocker + QStringLiteral("/sous-dossier/base.fdb"), m_backup);
    try {
        main.database.Open();
        QFAIL("the attachment went on without its folder");
    } catch (const EIBError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("Erreur d'entrée/sortie : impossible de créer le dossier %1/sous-dossier")
                     .arg(blocker));
    }
    QVERIFY(!main.database.Connected());
    // The blocking file is still there and nothing was made beside it.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("fichier")});
}

void TestLocalDb::disabledComponentLeavesAttachmentsAlone() {
    const QString path = m_dir.filePath(QStringLiteral("inactive.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(path), QString());
    // The handler would answer a database that does not exist. Since the component is disabled,
    // the handler must not be used: the name set below and the parameters come out of the opening
    // unchanged.
    MainConnection main(m_dir.filePath(QStringLiteral("jamais.fdb")), m_backup);
    main.support.setEnabled(false);
    main.database.setDatabaseName(path);
    main.database.Open();
    QCOMPARE(main.database.databaseName(), path);
    QCOMPARE(main.database.Params(),
             (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=utf8")}));
    QVERIFY(!main.database.createIfNotExists());
}

void TestLocalDb::missingArchiveFailsAndLeavesNoFile_data() {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("expected");
    // A relative archive name is looked up in the program's folder. The message joins the folder
    // and the name with nothing in between, so programFolder() has to end with a separator.
    QTest::newRow("relative name, not beside the program")
        << QStringLiteral("Lignorama-updated.fdb")
        << QStringLiteral(
               "Unable to create database - empty DB archive file (%1Lignorama-updated.fdb) not found")
               .arg(platform::programFolder());
    // A full path is used as it stands and appears unchanged in the message.
    const QString absent = QDir::temp().filePath(QStringLiteral("gardebase-absente/archive.fbk"));
    QTest::newRow("full path")
        << absent
        << QStringLiteral("Unable to create database - empty DB archive file (%1) not found").arg(absent);
    QTest::newRow("no archive") << QString()
                                << QStringLiteral(
                                       "Unable to create database - no empty DB archive specified");
}

void TestLocalDb::missingArchiveFailsAndLeavesNoFile() {
    QFETCH(QString, archive);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("nouvelle.fdb"));
    MainConnection main(typed, archive);
    try {
        main.database.Open();
        QFAIL("the attachment succeeded without an archive");
    } catch (const EIBError& error) {
        QCOMPARE(error.Message(), expected);
    }
    QVERIFY(!main.database.Connected());
    // The folder must stay empty: no half-made database may remain under the typed name after the
    // failure.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestLocalDb::missingDatabaseIsCreatedFromTheArchive_data() {
    QTest::addColumn<bool>("sqlScript");
    QTest::newRow("gbak backup") << false;
    QTest::newRow("sql script") << true;
}

// The archive is given through the same property whether it is a gbak backup or an SQL script.
// Either way, opening the connection creates the database and leaves it attached.
void TestLocalDb::missingDatabaseIsCreatedFromTheArchive() {
    QFETCH(bool, sqlScript);
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("nouvelle.fdb"));
    MainConnection main(typed, sqlScript ? m_sqlArchive : m_backup);
    ModalWatcher watcher(main.windows);
    main.database.Open();
    QVERIFY(main.database.Connected());

    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].title, QStringLiteral("Creating New Database"));
    QCOMPARE(watcher.progress[0].result, int(QDialog::Accepted));
    // The bar tells the two ways apart: the window has one for a script and none for a backup,
    // whose output lines are checked instead.
    QCOMPARE(watcher.progress[0].hadProgressBar, sqlScript);
    if (!sqlScript)
        QCOMPARE(watcher.progress[0].lines.last().trimmed(), completionLine);
    QCOMPARE(watcher.boxes().size(), 0);

    // The query names no transaction and uses the connection's default one, which must be started
    // first. VER_VERSION is the first column, so field 0 is 2024 for both archives.
    main.transaction.StartTransaction();
    TIBSQL check(&main.database);
    check.setSQL(QStringLiteral("select first(1) * from T_VERSION_BASE"));
    check.ExecQuery();
    QCOMPARE(check.FieldAsString(0), QStringLiteral("2024"));
    main.database.Close();
    // The new database is the only file: nothing temporary stays beside it.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("nouvelle.fdb")});
}

void TestLocalDb::brokenArchiveDropsTheNewDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated backup") << QStringLiteral("truncated");
    QTest::newRow("script with an error") << QStringLiteral("script");
}

void TestLocalDb::brokenArchiveDropsTheNewDatabase() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("archive"));
    // Both archives fail only after a good beginning: the backup lacks its last 40 %, and the
    // script creates one table before the misspelt `create tabel`. The component therefore has a
    // started database to get rid of, not just an archive to refuse.
    if (kind == QLatin1String("truncated"))
        copyTruncated(m_backup, archive, 0.6);
    else
        writeFile(archive,
                  "create table T_VERSION_BASE (VER_VERSION integer);\ncreate tabel X (I integer);\n");
    const QString typed = dir.filePath(QStringLiteral("nouvelle.fdb"));
    MainConnection main(typed, archive);
    ModalWatcher watcher(main.windows);
    try {
        main.database.Open();
        QFAIL("a database was made from a broken archive");
    } catch (const EIBError& error) {
        // The exception says only that the creation failed; the component also shows an error box,
        // checked below.
        QCOMPARE(error.Message(), QStringLiteral("Unable to Create Personal Database"));
    }
    QVERIFY(!main.database.Connected());
    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].result, int(QDialog::Rejected));
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes()[0].kind, MessageKind::Error);
    // The archive alone is left, so the unfinished database was dropped and a later opening finds
    // the name free.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("archive")});
}

void TestLocalDb::saveNeedsAnAttachedConnection() {
    // The typed name is that of a real database, but the connection is never opened: a name is not
    // enough for a save.
    MainConnection main(m_dir.filePath(QStringLiteral("source.fdb")));
    ModalWatcher watcher(main.windows);
    const QString backup = m_dir.filePath(QStringLiteral("jamais.fbk"));
    try {
        main.support.SaveDatabase(backup);
        QFAIL("a detached connection was saved");
    } catch (const EIBError& error) {
        QCOMPARE(error.Message(), unattached);
    }
    // The refusal is raised to the caller before any window opens, and no backup file is started.
    QCOMPARE(watcher.progress.size(), 0);
    QCOMPARE(watcher.boxes().size(), 0);
    QVERIFY(!QFile::exists(backup));
}

void TestLocalDb::saveWhenDisabled() {
    MainConnection main(m_dir.filePath(QStringLiteral("source.fdb")));
    main.support.setEnabled(false);
    // Both operations take a file name, so one loop covers them through pointers to members. For
    // the restore, the refusal has to come before the confirmation: no answer is queued here.
    for (auto operation : {&TIBLocalDBSupport::SaveDatabase, &TIBLocalDBSupport::RestoreDatabase}) {
        try {
            (main.support.*operation)(m_backup);
            QFAIL("a disabled component worked");
        } catch (const EIBError& error) {
            QCOMPARE(error.Message(), QStringLiteral("Local Database Access Disabled"));
        }
    }
}

void TestLocalDb::saveStreamsLinesIntoItsWindow_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("in-process") << QStringLiteral("local");
    QTest::newRow("loopback server") << QStringLiteral("server");
}

void TestLocalDb::saveStreamsLinesIntoItsWindow() {
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base.fdb"));
    // On the server row the database is created through the server as well, with its password, so
    // that the same name serves to create and to open it.
    QCOMPARE(fixtures::createLignoramaDatabase(prefixFor(way) + path, true, fixtures::testServerPassword()),
             QString());
    const QString backup = dir.filePath(QStringLiteral("sauvegarde.fbk"));

    QWidget owner;
    MainConnection main(prefixFor(way) + path);
    main.support.setParent(&owner);
    ModalWatcher watcher(main.windows);
    main.database.Open();
    main.support.SaveDatabase(backup);

    QVERIFY(main.database.Connected());
    QCOMPARE(watcher.progress.size(), 1);
    // A reference into the watcher's list. It stays valid because no other progress window opens
    // before its last use; another one would grow the list.
    const ModalWatcher::Progress& window = watcher.progress[0];
    QCOMPARE(window.title, QStringLiteral("Saving Database"));
    QCOMPARE(window.result, int(QDialog::Accepted));
    // The backup is expected to report its work line by line; if too few lines arrive, the failure
    // prints those that did.
    QVERIFY2(window.lines.size() > 10, qPrintable(window.lines.join(QLatin1Char('\n'))));
    QVERIFY(window.lines.first().startsWith(QStringLiteral("gbak:")));
    // The watcher ticks every 5 ms, so the 500 ms the window stays up at the end leave room for
    // about 100 ticks. Asking for more than 20 shows that the GUI thread kept running, with a
    // margin for a slow machine.
    QVERIFY2(window.ticksWhileOpen > 20,
             qPrintable(QString::number(window.ticksWhileOpen))); // 500 ms at the end
    QCOMPARE(watcher.boxes().size(), 0);
    QVERIFY(QFile::exists(backup));
    QCOMPARE(filesIn(dir.path()),
             (QStringList{QStringLiteral("base.fdb"), QStringLiteral("sauvegarde.fbk")}));
    main.support.setParent(nullptr);
}

// A detached or disabled component raises an exception, but an error met by the backup itself is
// only shown in a box: the call returns normally and the connection stays attached.
void TestLocalDb::saveServiceErrorIsShownNotRaised() {
    const QString path = m_dir.filePath(QStringLiteral("source.fdb"));
    MainConnection main(path);
    ModalWatcher watcher(main.windows);
    main.database.Open();
    // The folder does not exist, so the backup file cannot be created.
    const QString backup = m_dir.filePath(QStringLiteral("dossier absent/sauvegarde.fbk"));
    main.support.SaveDatabase(backup); // no exception
    QVERIFY(main.database.Connected());
    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].result, int(QDialog::Rejected));
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes()[0].kind, MessageKind::Error);
    // The message has to name the file, so that the user sees which path was refused.
    QVERIFY2(watcher.boxes()[0].text.contains(backup), qPrintable(watcher.boxes()[0].text));
}

void TestLocalDb::failedSaveKeepsThePreviousBackup() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("abîmée.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(path), QString());
    // Adds 20,000 rows with keys from 1000 to 20999, each with a name of fifty x, so that the file
    // grows and its middle holds table data.
    execIn(path,
           QStringLiteral("execute block as declare i int = 0; begin while (i < 20000) do begin "
                          "insert into INDIVIDU (CLE_FICHE, NOM) values (1000 + :i, lpad('', 50, 'x')); "
                          "i = i + 1; end end"));
    // Damage pages in the middle of the file: the backup fails half-way.
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    // Overwrites 65,536 bytes from the middle on. The beginning of the file stays intact, so the
    // database still opens and the damage is met only once the backup is under way.
    QVERIFY(damaged.seek(damaged.size() / 2));
    damaged.write(QByteArray(65536, char(0xff)));
    damaged.close();
    const QString backup = dir.filePath(QStringLiteral("sauvegarde.fbk"));
    // A recognisable text in place of a real backup: the smallest overwriting would show when it
    // is read back.
    writeFile(backup, "la sauvegarde précédente");

    MainConnection main(path);
    ModalWatcher watcher(main.windows);
    main.database.Open();
    main.support.SaveDatabase(backup);

    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].result, int(QDialog::Rejected));
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes()[0].kind, MessageKind::Error);
    QFile previous(backup);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(previous.readAll()), QStringLiteral("la sauvegarde précédente"));
    // The list also shows that the failed attempt left no partial backup beside the previous one.
    QCOMPARE(filesIn(dir.path()),
             (QStringList{QStringLiteral("abîmée.fdb"), QStringLiteral("sauvegarde.fbk")}));
}

void TestLocalDb::restoreAnsweredCancelDoesNothing() {
    const QString path = m_dir.filePath(QStringLiteral("source.fdb"));
    MainConnection main(path);
    main.database.Open();
    // The spies are made after the opening, so they count only what RestoreDatabase() does.
    QSignalSpy disconnects(&main.database, &TIBDatabase::beforeDisconnect);
    QSignalSpy connects(&main.database, &TIBDatabase::afterConnect);
    ModalWatcher watcher(main.windows);
    // Queued beforehand, because RestoreDatabase() does not return until its question is answered.
    watcher.answer(DialogResult::Cancel);
    main.support.RestoreDatabase(m_backup);

    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes()[0].kind, MessageKind::Warning);
    QCOMPARE(watcher.boxes()[0].buttons, buttons({OK, Cancel}));
    QCOMPARE(watcher.boxes()[0].text,
             QStringLiteral("This action will replace the current database with the backup. "
                            "All data in the current database will be lost!"));
    QCOMPARE(watcher.progress.size(), 0);
    QCOMPARE(watcher.fileDialogs, 0);
    QVERIFY(main.database.Connected());
    // Cancelling leaves the connection alone: it is not closed and reopened, which Connected() by
    // itself would not reveal.
    QCOMPARE(disconnects.count(), 0);
    QCOMPARE(connects.count(), 0);
}

void TestLocalDb::restoreNeedsAnAttachedConnectionAfterTheConfirmation() {
    MainConnection main(m_dir.filePath(QStringLiteral("source.fdb")));
    ModalWatcher watcher(main.windows);
    // The OK is needed to get past the question. The connection is checked only after it, hence
    // one box and then the exception.
    watcher.answer(DialogResult::OK);
    try {
        main.support.RestoreDatabase(m_backup);
        QFAIL("a detached connection was restored");
    } catch (const EIBError& error) {
        QCOMPARE(error.Message(), unattached);
    }
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.progress.size(), 0);
    QVERIFY(!main.database.Connected());
}

void TestLocalDb::restoreReplacesTheDatabase_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("in-process") << QStringLiteral("local");
    QTest::newRow("loopback server") << QStringLiteral("server");
}

void TestLocalDb::restoreReplacesTheDatabase() {
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString name = prefixFor(way) + dir.filePath(QStringLiteral("base.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(name, true, fixtures::testServerPassword()), QString());
    // A row the backup does not hold. The sample has three rows and this makes four, so a count of
    // 3 at the end proves that the content was replaced.
    execIn(name,
           QStringLiteral("insert into INDIVIDU (CLE_FICHE, NOM) values (50, 'Ajouté après la sauvegarde')"));

    MainConnection main(name);
    ModalWatcher watcher(main.windows);
    watcher.answer(DialogResult::OK);
    main.database.Open();
    // Made after the first opening, so the single connection counted below is the one the
    // component makes by itself after the restore.
    QSignalSpy connects(&main.database, &TIBDatabase::afterConnect);
    main.support.RestoreDatabase(m_backup);

    QCOMPARE(watcher.boxes().size(), 1); // the confirmation only
    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].title, QStringLiteral("Creating New Database"));
    QCOMPARE(watcher.progress[0].result, int(QDialog::Accepted));
    QCOMPARE(watcher.progress[0].lines.last().trimmed(), completionLine);
    QVERIFY(main.database.Connected());
    QCOMPARE(connects.count(), 1);
    // The test's own connection is closed before valueIn() opens another to the same file.
    main.database.Close();
    QCOMPARE(valueIn(name, QStringLiteral("select count(*) from INDIVIDU")), QStringLiteral("3"));
    // Once the restore has succeeded, neither the old database nor a temporary file stays beside
    // the new one.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("base.fdb")});
}

void TestLocalDb::restoreOfABadBackupKeepsTheDatabase_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    for (const QString& way : {QStringLiteral("local"), QStringLiteral("server")}) {
        // Three kinds of bad file for two ways make six rows; the prefix keeps their names
        // distinct, as in "server: truncated at 95 %".
        const QByteArray tag = way.toUtf8() + ": ";
        QTest::newRow(tag + "truncated at 60 %")
            << way << QStringLiteral("0.6") << QStringLiteral("La restauration n'est pas allée à son terme");
        QTest::newRow(tag + "truncated at 95 %")
            << way << QStringLiteral("0.95") << QStringLiteral("La restauration n'est pas allée à son terme");
        QTest::newRow(tag + "no backup at all")
            << way << QStringLiteral("text") << QStringLiteral("expected backup description record");
    }
}

void TestLocalDb::restoreOfABadBackupKeepsTheDatabase() {
    QFETCH(QString, way);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString name = prefixFor(way) + dir.filePath(QStringLiteral("base.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(name, true, fixtures::testServerPassword()), QString());
    // This row exists only in the database, not in the backup, so finding it later proves that the
    // old content survived.
    execIn(name, QStringLiteral("insert into INDIVIDU (CLE_FICHE, NOM) values (50, 'Précieux')"));
    const QString bad = dir.filePath(QStringLiteral("mauvaise.fbk"));
    // The kind doubles as the fraction to keep: "0.6" is converted to a number for
    // copyTruncated(), while "text" writes a file that was never a backup.
    if (kind == QLatin1String("text"))
        writeFile(bad, "Ceci n'est pas une sauvegarde.\n");
    else
        copyTruncated(m_backup, bad, kind.toDouble());

    MainConnection main(name);
    ModalWatcher watcher(main.windows);
    watcher.answer(DialogResult::OK);
    main.database.Open();
    try {
        main.support.RestoreDatabase(bad); // the service's error is shown, not raised
    } catch (const EIBError& error) {
        // Through a server the old database is replaced in place: once the
        // restore has dropped it, attaching again finds no database (and no
        // archive to create one from).
        QVERIFY2(way == QLatin1String("server"), qPrintable(error.Message()));
    }

    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].result, int(QDialog::Rejected));
    // The first box is the confirmation answered above, the second the error.
    QCOMPARE(watcher.boxes().size(), 2);
    QCOMPARE(watcher.boxes()[1].kind, MessageKind::Error);
    QVERIFY2(watcher.boxes()[1].text.contains(expected), qPrintable(watcher.boxes()[1].text));
    // The engine's English comes below the cause, said in French.
    if (kind == QLatin1String("text"))
        QVERIFY2(watcher.boxes()[1].text.startsWith(QStringLiteral("Le fichier n'est pas une sauvegarde")),
                 qPrintable(watcher.boxes()[1].text));
    // The server rows stop at the messages, since the old database may be gone by then.
    // In-process, the old one must come through whole.
    if (way == QLatin1String("local")) {
        // Untouched: the reattached connection sees the row added after the backup.
        QVERIFY(main.database.Connected());
        main.database.Close();
        QCOMPARE(valueIn(name, QStringLiteral("select NOM from INDIVIDU where CLE_FICHE = 50")),
                 QStringLiteral("Précieux"));
        // The bad backup is the test's own file; nothing else may be left by the failed restore.
        QCOMPARE(filesIn(dir.path()),
                 (QStringList{QStringLiteral("base.fdb"), QStringLiteral("mauvaise.fbk")}));
    }
}

void TestLocalDb::restoreWithoutBackupAsksForOne() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(path), QString());
    MainConnection main(path);
    ModalWatcher watcher(main.windows);
    watcher.answer(DialogResult::OK);
    main.database.Open();
    QSignalSpy connects(&main.database, &TIBDatabase::afterConnect);
    // The named backup does not exist, so after the confirmation the component opens a file
    // dialog, which the watcher cancels.
    main.support.RestoreDatabase(dir.filePath(QStringLiteral("absente.fbk")));
    QCOMPARE(watcher.fileDialogs, 1);
    // Backups are listed whatever case their extension has.
    QCOMPARE(watcher.fileDialogFilters.value(0),
             QStringLiteral("Sauvegardes Firebird/Interbase (*.fbk *.FBK *.gbk *.GBK)"));
    QVERIFY(main.support.restoreCancelled());
    QCOMPARE(watcher.progress.size(), 0);
    QVERIFY(main.database.Connected());
    // One new connection: the database is detached before the file is chosen and attached again
    // after the cancel, although nothing was restored.
    QCOMPARE(connects.count(), 1);
}

void TestLocalDb::restoreIntoTheNamedTarget_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("in-process, new file") << QStringLiteral("local") << false;
    QTest::newRow("loopback server, new file") << QStringLiteral("server") << false;
}

void TestLocalDb::restoreIntoTheNamedTarget() {
    QFETCH(QString, way);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    const QString target = prefixFor(way) + dir.filePath(QStringLiteral("restaurée.fdb"));
    if (targetExists)
        QCOMPARE(fixtures::createLignoramaDatabase(target, false), QString());

    // The main window's restore: the connection is closed and names the target.
    MainConnection main(QStringLiteral("le champ n'est pas lu"));
    // RestoreDatabaseInto() takes its target from the connection's name. The handler's text is not
    // a path, so a restore that used it would not produce the expected file.
    main.database.setDatabaseName(target);
    ModalWatcher watcher(main.windows);
    main.support.RestoreDatabaseInto(m_backup);

    // The caller asked its own question: none here, and nothing said that is not so.
    QCOMPARE(watcher.boxes().size(), 0);
    QCOMPARE(watcher.progress.size(), 1);
    QCOMPARE(watcher.progress[0].result, int(QDialog::Accepted));
    // Unlike RestoreDatabase(), this call does not attach afterwards: the connection stays closed,
    // as it was given.
    QVERIFY(!main.database.Connected());
    QCOMPARE(valueIn(target, QStringLiteral("select VER_VERSION from T_VERSION_BASE")),
             QStringLiteral("2024"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("restaurée.fdb")});
}

void TestLocalDb::restoreIntoTheNamedTargetNeverReplacesIt_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("in-process") << QStringLiteral("local");
    // The server is asked without the replace option and refuses.
    QTest::newRow("loopback server") << QStringLiteral("server");
}

void TestLocalDb::restoreIntoTheNamedTargetNeverReplacesIt() {
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString target = prefixFor(way) + dir.filePath(QStringLiteral("existante.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(target, false), QString());

    MainConnection main(QStringLiteral("le champ n'est pas lu"));
    main.database.setDatabaseName(target);
    ModalWatcher watcher(main.windows);
    main.support.RestoreDatabaseInto(m_backup);

    QCOMPARE(watcher.boxes().size(), 1);
    // The message names the target as the connection does, with the server prefix on the server
    // row.
    QCOMPARE(watcher.boxes()[0].text, restoretarget::databaseExistsMessage(target));
    // Whether a progress window opens before the refusal is left open here; one that does must
    // close as rejected, never as a success.
    for (const auto& progress : watcher.progress)
        QCOMPARE(progress.result, int(QDialog::Rejected));
    QCOMPARE(valueIn(target, QStringLiteral("select count(*) from INDIVIDU")), QStringLiteral("3"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("existante.fdb")});
}

void TestLocalDb::restoreRefusesADatabaseInUse() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("occupée.fdb"));
    QCOMPARE(fixtures::createLignoramaDatabase(path), QString());

    // Another program has the database open.
    QProcess other;
    // isql stays attached to the database as long as its input is open, which keeps the file in
    // use during the restore.
    other.start(QStringLiteral("isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    QVERIFY(other.waitForStarted());
    // The answer to this query proves that isql has opened the database. Without waiting for it,
    // the restore could start while the file is still free.
    other.write("select 'ouverte' from rdb$database;\n");
    QVERIFY(other.waitForReadyRead(10000));

    MainConnection main(QStringLiteral("le champ n'est pas lu"));
    main.database.setDatabaseName(path);
    ModalWatcher watcher(main.windows);
    main.support.RestoreDatabaseInto(m_backup);

    // The refusal comes before the restore starts: a message but no progress window.
    QCOMPARE(watcher.progress.size(), 0);
    QCOMPARE(watcher.boxes().size(), 1);
    QVERIFY2(watcher.boxes()[0].text.contains(QStringLiteral("est utilisée par un autre logiciel")),
             qPrintable(watcher.boxes()[0].text));
    // The end of its input makes isql quit. It must have let go of the file before valueIn() opens
    // it in this process.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(valueIn(path, QStringLiteral("select count(*) from INDIVIDU")), QStringLiteral("3"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("occupée.fdb")});
}

void TestLocalDb::progressWindowIsNamed_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withProgressBar");
    QTest::newRow("backup") << QStringLiteral("Saving Database") << false;
    QTest::newRow("new database from a script") << QStringLiteral("Creating New Database") << true;
}

// Without a title bar the window still has a caption, and a screen reader can name what it shows.
void TestLocalDb::progressWindowIsNamed() {
    QFETCH(QString, title);
    QFETCH(bool, withProgressBar);
    QWidget owner;
    ServiceProgressWindow window(title, &owner, withProgressBar);
    // Four copies of 38 characters make 152, meant to be too long for the label. Trimming the last
    // blank leaves the 151 expected in the description.
    const QString line = QStringLiteral("gbak: writing data for table INDIVIDU ").repeated(4);
    window.setStatus(line);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.accessibleName(), title);
    // Found by its object name, so renaming the label in the window breaks this check.
    auto* status = window.findChild<QLabel*>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QCOMPARE(status->accessibleName(), title);
    // The whole line, even where the window shortens it.
    QCOMPARE(status->accessibleDescription(), line.trimmed());
    auto* bar = window.findChild<QProgressBar*>();
    QCOMPARE(bar != nullptr, withProgressBar);
    if (bar)
        QCOMPARE(bar->accessibleName(), title);
}

// The stop button added to a window already laid out gets its whole height: the window grows.
void TestLocalDb::stopButtonIsWhole() {
    QWidget owner;
    ServiceProgressWindow window(QStringLiteral("Saving Database"), &owner);
    window.allowStop();
    window.show();
    // The layout has its final sizes only once the window is on screen; heights read earlier could
    // be provisional.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* stop = window.findChild<QPushButton*>(QStringLiteral("btnArreter"));
    QVERIFY(stop);
    // On failure both heights are printed, the actual one first.
    QVERIFY2(stop->height() >= stop->sizeHint().height(),
             qPrintable(QStringLiteral("%1 < %2").arg(stop->height()).arg(stop->sizeHint().height())));
    // A button of full height could still be cut off by the window's edge, so its bottom right
    // corner, converted to window coordinates, must lie inside the window.
    QVERIFY(window.rect().contains(stop->mapTo(&window, stop->rect().bottomRight())));
}

// Creates a full QApplication, which the message boxes, dialogs and progress windows need.
QTEST_MAIN(TestLocalDb)
#include "test_localdb.moc"
