// Backup and restore through the main window, end to end: the embedded engine for files on
// this computer, the loopback server for host:path names, the real gbak.
#include "dbaccess/openandcheck.h"
#include "driver/ibdatabase.h"
#include "localdb/backupheader.h"
#include "ops/backupverification.h"
#include "ops/failurereason.h"
#include "ops/secondplacesettings.h"
#include "ops/serverrestore.h"
#include "resources/u_restorestrings.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "text/formatargs.h"
#include "window/filenameedit.h"
#include "window/lastcopylabel.h"
#include "window/screencursor.h"
#include "window/secondplacedialog.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include <unistd.h>

using namespace u_restorestrings;

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

// The saving lines are spelled out here, whereas the restore lines come from u_restorestrings:
// when the wording of one of these three changes in the program, it must be changed here too,
// accents and full stop included, since the comparisons are exact.
const QString SavingWithGbak = QStringLiteral("Sauvegarde par Gbak.");
const QString ErrorsWhileSaving = QStringLiteral("Erreurs au cours de la sauvegarde.");
const QString SaveEnded = QStringLiteral("Sauvegarde terminée.");

// Empty when no test server is configured, which REQUIRE_SERVER turns into a failure. It must be
// checked before onServer is used, or the name built would begin with a bare colon.
QString server() {
    return fixtures::testServer();
}

// A macro and not a function because QFAIL returns from the function it is written in, here the
// test itself. It fails the test rather than skipping it. It expands to an if without braces: an
// else written after it would bind to this inner if.
#define REQUIRE_SERVER()                                                                                     \
    if (server().isEmpty())                                                                                  \
    QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test")

// Gives the host:path form that sends the window to gbak. With a server "localhost" and the file
// "/tmp/t/serveur.fdb", the name is "localhost:/tmp/t/serveur.fdb". The tests pass paths of their
// own temporary folder and then list that folder, so the server has to share this computer's
// files.
QString onServer(const QString& path) {
    return server() + QLatin1Char(':') + path;
}

// Restores a backup with gbak into a new database; empty on success, else gbak's output.
QString gbakRestore(const QString& backup, const QString& database) {
    QProcess gbak;
    // Errors go to the same stream as the ordinary output, so that the text returned on failure
    // holds the reason and QCOMPARE prints it.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    // With an empty input gbak cannot sit waiting for something to be typed: a read ends at once.
    gbak.setStandardInputFile(QProcess::nullDevice());
    gbak.start(QStringLiteral("gbak"),
               {QStringLiteral("-R"), QStringLiteral("O"), backup, database, QStringLiteral("-USER"),
                QStringLiteral("SYSDBA"), QStringLiteral("-PAS"), fixtures::testServerPassword()});
    gbak.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(gbak.readAll());
    // The exit code means something only after a normal exit, so a crash is told apart first.
    return gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0 ? QString() : output;
}

// Serves as the proof that a database is whole: it opens and a query on it answers. The tests
// expect "2024", the version found in the fixture databases, after a backup and a restore.
QString versionOf(const QString& database) {
    return fixtures::queryFirstValue(database, QStringLiteral("select VER_VERSION from T_VERSION_BASE"),
                                     fixtures::testServerPassword());
}

// The operations' own lines; the line that closes an operation is read by the outcome tests.
QStringList logLines(const TFMain& window) {
    return logLinesBeforeOutcome(window);
}

// The fields of the journal's last line: date, operation, database, file, size, duration, outcome.
QStringList lastJournalFields() {
    const QString journal =
        QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
    // The trim removes the final line break, without which the last section would be empty. Empty
    // fields in the middle keep their place when split, so the positions hold: 5 is the duration,
    // 6 the outcome. Callers use value(), which gives an empty text when the line is shorter.
    return journal.trimmed().section(QLatin1Char('\n'), -1).split(QLatin1Char('\t'));
}

// The names the window remembers, in the order of the list. Tests use it to see that a successful
// operation enters its database there and that a refused one does not.
QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// These tests read the operations' own lines; the test restore after a backup has its own.
struct Session : WindowSession {
    // The first name is the one checked when the window opens, the second the one in the database
    // field at the click. They differ where a test types a new name after the check; an empty
    // first name means that nothing has been checked. The false turns off the test restore, which
    // failedBackupKeepsEveryCopy needs and therefore asks for through WindowSession directly.
    Session(const QString& checkedDatabase, const QString& databaseText, const QString& backupText)
        : WindowSession(checkedDatabase, databaseText, backupText, false) {}
};

// gbak's verbose lines, and the version lines that -Z adds (indented).
bool startsWithGbak(const QString& line) {
    // The log of a gbak run is checked line by line with this, so that a line from elsewhere
    // slipped between gbak's own is noticed.
    return line.startsWith(QLatin1String("gbak:")) || line.startsWith(QLatin1Char('\t'));
}

// A Lignorama database with a table that fills many pages, one page in its middle overwritten:
// reading that table fails half-way, once a backup has begun writing. Empty text on success.
QString createDamagedDatabase(const QString& database) {
    QString problem = fixtures::createLignoramaDatabase(database);
    if (!problem.isEmpty())
        return problem;
    // The rows are numbered from 0 to 2999 and padded to six digits, so that "MARQUEUR-001500" is
    // a text found once in the table's data, half-way through the rows. The commit after the loop
    // puts them in the file, where they are searched for as raw bytes. The output is kept for the
    // message given when the row is not found.
    const QString output = fixtures::runIsql(
        database,
        QStringLiteral("create table PERSONNES (ID integer, NOM varchar(200));\ncommit;\n"
                       "set term ^ ;\nexecute block as declare i integer = 0; begin while (i < 3000) "
                       "do begin insert into PERSONNES values (:i, 'MARQUEUR-' || lpad(:i, 6, '0') "
                       "|| '-abcdefghijklmnopqrstuvwxyz'); i = i + 1; end end^\nset term ; ^\n"
                       "commit;\n"));
    QFile file(database);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    const qsizetype marker = bytes.indexOf("MARQUEUR-001500");
    // The size is tested as well because bytes 16 and 17 are read next. When the marker is
    // missing, isql's output tells why the table was not filled.
    if (marker < 0 || bytes.size() < 18)
        return QStringLiteral("no row to damage: ") + output;
    // The page size is stored low byte first: bytes 0x00 and 0x20 give 0x2000, that is 8192. The
    // casts to quint8 keep a byte above 127 from being extended as a negative number.
    const int pageSize = quint8(bytes[16]) | quint8(bytes[17]) << 8; // from the header page
    // The integer division brings the marker back to the start of its page: with pages of 8192
    // bytes, a marker at 100000 is in page 12, which starts at 98304. Exactly one page is
    // overwritten, so the file keeps its length and the other pages, the header among them, stay
    // readable. The seek is needed because readAll left the position at the end.
    if (!file.seek(marker / pageSize * pageSize) || file.write(QByteArray(pageSize, '\xee')) != pageSize)
        return file.errorString();
    return QString();
}

// Files that look like dated copies of Famille.FBK and are not: never removed.
const char* const lookAlikes[] = {"Famille_2026-13-45_080000.FBK", "Famille_copie.FBK",
                                  "Famille_2020-01-01_080000.fbk", "Autre_2020-01-01_080000.FBK"};

// A kept backup is named after the modification time of its file, which a test therefore has to
// fix. The file must be open for its time to be set. A failed QVERIFY leaves this helper only: the
// test is marked as failed but its next lines still run.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Each test makes its files in a folder of its own, opens a window through Session, and clicks a
// button. The click returns once the operation has ended, so the log, the recorded messages and
// the files can be compared right after it; anything to be seen during the operation goes through
// a hook such as whileShown or a signal. A slot named with _data supplies the rows of the test of
// the same name. Fixture calls return an empty text on success, so comparing them with QString()
// prints the problem otherwise.
class TestOperations : public QObject {
    Q_OBJECT

public:
    // The parameter is not used: asking for it ensures that the isolated home exists before any
    // test runs.
    explicit TestOperations(IsolatedHome&) {}

private slots:
    // Runs before each test and before each row of a test with data. The new folder is created
    // before the old one is released, and releasing the old QTemporaryDir deletes the previous
    // test's files, so nothing is shared between two rows.
    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    // Runs even after a test that stopped at a failed comparison, so that the cursor set by
    // windowIsLockedWhileGbakRuns does not remain for the following tests.
    void cleanup() { SetScreenCursor(std::nullopt); }

    // The reference case for the service's way: the database was checked when the window opened,
    // so the backup goes through the embedded engine. The tests on failures and refusals look for
    // differences from what is compared here.
    void localBackupThroughTheService() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("sauvegardes/jour/famille.fbk"); // folders created on the way
        Session s(database, database, backup);
        QVERIFY(s.window.databaseOk());

        // The recorder answers the confirmation by itself, and agrees unless a test has called
        // answer() beforehand.
        s.window.btnSauve->click();
        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_confirm_you_asked_database_saving, {database, backup}));
        QCOMPARE(s.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(s.messages.last().buttons, buttons({Yes, No}));
        QCOMPARE(s.messages.last().owner.data(), &s.window);
        // A progress window is the sign of the service's way. The gbak way opens none and writes
        // gbak's lines to the log instead.
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(logLines(s.window), QStringList{SaveEnded});
        // A successful backup enters its database in the list of names and selects it.
        QCOMPARE(items(s.window.edNomBase), QStringList{database});
        QCOMPARE(s.window.edNomBase->currentIndex(), 0);
        // The .json file is the record written beside a new backup. The exact list also shows that
        // no temporary file is left.
        QCOMPARE(filesIn(path("sauvegardes/jour")), (QStringList{"famille.fbk", "famille.fbk.json"}));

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
        // The names passed on are the trimmed ones: the backup is looked for below under its name
        // without the leading blank, and is found there.
        QCOMPARE(logLines(s.window), QStringList{SaveEnded});
        QCOMPARE(gbakRestore(backup, path("copie.fdb")), QString());
        QCOMPARE(versionOf(path("copie.fdb")), QStringLiteral("2024"));
    }

    // Names typed relative to the working folder are its files: backed up by the service, the
    // backup's header gives the database's full name, as a later backup by that name expects.
    void relativeNamesAreTheWorkingFoldersFiles() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        // The current folder belongs to the whole process. It is put back right after the click,
        // before the first comparison, because a failed comparison returns from the test and would
        // leave the next ones in a folder that is then deleted.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder()));
        // The window is opened after the change of folder, since its relative names are taken from
        // there.
        Session s(database, QStringLiteral("famille.fdb"), QStringLiteral("sauvegardes/famille.fbk"));
        s.window.btnSauve->click();
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(logLines(s.window), QStringList{SaveEnded});
        // The field held "famille.fdb" alone, yet the header must hold the full path. With the
        // bare name, the next backup would take this file for the backup of another database and
        // warn before replacing it.
        QCOMPARE(backupheader::readBackupHeader(path("sauvegardes/famille.fbk")).value().databaseName,
                 database);
    }

    // The gbak way makes the missing backup folder as the services' way does, rather than fail
    // with a refusal that blames the user's rights.
    void serverBackupMakesItsFolder() {
        REQUIRE_SERVER();
        const QString database = onServer(path("serveur.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        const QString backup = path("sauvegardes/jour/serveur.fbk");
        Session s(database, database, backup);
        s.window.btnSauve->click();
        QCOMPARE(s.messages.count(), 1); // the confirmation only
        // Only the last line is compared, as gbak's verbose lines come before it.
        QCOMPARE(logLines(s.window).last(), SaveEnded);
        QCOMPARE(filesIn(path("sauvegardes/jour")), (QStringList{"serveur.fbk", "serveur.fbk.json"}));
    }

    // A round trip on the gbak way: the log must show the command without its password, then
    // nothing but gbak's own lines, then the closing line. The backup made in the first half is
    // what the second half restores.
    void serverDatabaseBackedUpAndRestoredByGbak() {
        REQUIRE_SERVER();
        const QString database = onServer(path("serveur.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        const QString backup = path("serveur.fbk");
        Session s(database, database, backup);
        // A host:path name does not pass the window's check, and this is what leads to gbak below.
        QVERIFY(!s.window.databaseOk());

        s.window.btnSauve->click();
        QStringList log = logLines(s.window);
        // Guards the fixed positions read below: at() on a log that is too short would abort the
        // program, while this failure prints the log.
        QVERIFY2(log.size() > 4, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(0), SavingWithGbak);
        // The password travels in the environment and is masked in the line shown; it is not an
        // argument of the command. The line is compared whole, so a new switch or another order of
        // the switches has to be repeated here.
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -B \"%1\" \"%2\" -USER SYSDBA -Z -V")
                     .arg(database, backup));
        // Leaves out the two lines already compared and the closing one: with 10 lines, mid(2, 7)
        // covers positions 2 to 8.
        for (const QString& line : log.mid(2, log.size() - 3))
            QVERIFY2(startsWithGbak(line), qPrintable(line));
        QCOMPARE(log.last(), SaveEnded);
        QVERIFY(log.contains(QStringLiteral("gbak:creating file ") + backup));
        // The whole text of the log is searched, not just the command line, since gbak's output
        // could repeat the password too.
        QVERIFY(!s.window.MemoInfos->toPlainText().contains(fixtures::testServerPassword()));
        // The database was created by the server, yet it is listed in the test's own folder: both
        // see the same files.
        QCOMPARE(filesIn(folder()), (QStringList{"serveur.fbk", "serveur.fbk.json", "serveur.fdb"}));

        // A server that does not offer its restore service: gbak does the work, as the log says.
        const QString copy = onServer(path("copie.fdb"));
        // Only the text changes: the backup field still names the file made above.
        s.window.edNomBase->setEditText(copy);
        const QString streamed = StreamedBackupName;
        // StreamedBackupName is a global of the program. Pointing it at a file that does not exist
        // makes the restore conclude that the server has no such service. It is put back straight
        // after the click, before any comparison can leave the test.
        StreamedBackupName = path("absent.fbk");
        s.window.btnRestore->click();
        StreamedBackupName = streamed;
        log = logLines(s.window);
        QVERIFY2(log.size() > 4, qPrintable(log.join(QLatin1Char('\n'))));
        // The line is taken out of the list, so that the positions below are the same as for a
        // restore that goes to gbak directly.
        QCOMPARE(log.takeFirst(),
                 QStringLiteral(
                     "Le serveur ne propose pas la restauration par son service : restauration par Gbak."));
        QCOMPARE(log.at(0), rb_restoring_with_gbak);
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -C \"%1\" \"%2\" -USER SYSDBA -V")
                     .arg(backup, copy));
        // Here two lines close the log, so four in all are left out: with 10 lines, mid(2, 6)
        // covers positions 2 to 7.
        for (const QString& line : log.mid(2, log.size() - 4))
            QVERIFY2(startsWithGbak(line), qPrintable(line));
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{rb_restore_ended, FormatArgs(rb_restore_next_step, {copy})}));
        QCOMPARE(versionOf(copy), QStringLiteral("2024"));
        // The restored database is added after the one backed up, and neither appears twice.
        QCOMPARE(items(s.window.edNomBase), (QStringList{database, copy}));
    }

    // The service's way of restoring, chosen because a check succeeded when the window opened,
    // even though the name in the field is no longer the one checked.
    void restoreByTheServiceAfterASuccessfulCheck() {
        const QString checked = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(checked), QString());
        const QString backup = path("famille.fbk");
        // The backup comes from the fixture and not from the window, so it has no .json record;
        // the list of files at the end counts on this.
        QCOMPARE(fixtures::gbakBackup(checked, backup), QString());
        // A new name typed after the check (no new check): the service restores into it.
        const QString target = path("restauree.fdb");
        Session s(checked, target, backup);
        QVERIFY(s.window.databaseOk());
        QVERIFY(s.window.adminRights());

        s.window.btnRestore->click();
        // The window's confirmation alone: the component asks nothing more.
        QCOMPARE(s.messages.count(), 1);
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_confirm_you_asked_database_restoring, {target, backup}));
        QCOMPARE(s.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(s.boxes.texts, QStringList());
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(logLines(s.window),
                 (QStringList{rb_restore_ended, FormatArgs(rb_restore_next_step, {target})}));
        // The window must not keep a connection open after the restore.
        QVERIFY(!s.window.ibd_BASE->Connected());
        QCOMPARE(versionOf(target), QStringLiteral("2024"));
        // Besides the new database nothing has been added: the temporary database that the service
        // fills has taken its final name.
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb", "restauree.fdb"}));
    }

    // The backup went while the confirmation was open and the user closes the file dialog that
    // asks for another: a cancel, said neutrally in the log and the journal, not an error.
    void closingTheFileDialogIsACancel() {
        const QString checked = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(checked), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(checked, backup), QString());
        Session s(checked, path("restauree.fdb"), backup);
        // The hook runs while the confirmation is open, that is after the window has found the
        // backup file and before the restore starts. Removing the file earlier would give the
        // refusal tested in refusals() instead.
        s.messages.whileShown = [&](const MessageRecorder::Message&) { QFile::remove(backup); };
        s.window.btnRestore->click();
        QCOMPARE(s.boxes.fileDialogs, 1);
        QCOMPARE(s.boxes.progressWindows, 0);
        QCOMPARE(s.messages.count(), 1);
        // The whole log is compared, not just a part of it: the neutral line must stand alone,
        // without an error line after it.
        QCOMPARE(s.window.MemoInfos->toPlainText(), rb_restore_cancelled);
        // A cancel writes no outcome line, unlike a success or a failure.
        QCOMPARE(outcomeLine(s.window), QString());
        QCOMPARE(lastJournalFields().value(6),
                 QStringLiteral("annulée par l'utilisateur : rien n'a été modifié"));
        QVERIFY(!QFileInfo::exists(path("restauree.fdb")));
    }

    // The time spent reading a message is not the operation's: the journal and the outcome line
    // leave it out.
    void recordedDurationLeavesOutTheMessages() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString backup = path("famille.fbk");
        // The file exists, so the checks before the question let it through, and the service
        // rejects it when it reads its beginning. The operation itself thus takes well under the
        // three seconds of the message.
        writeFile(backup, QByteArray(4096, 'x')); // no backup: the restore fails at once
        const QString target = path("nouvelle.fdb");
        Session s(source, target, backup);
        QVERIFY(s.window.databaseOk());
        // The service's error stays open three seconds before the user closes it.
        s.messages.whileShown = [](const MessageRecorder::Message& message) {
            if (message.kind == MessageKind::Error)
                QTest::qWait(3000);
        };
        QElapsedTimer clock;
        clock.start();
        s.window.btnRestore->click();
        // Shows that the wait really took place during the click. Without it, the short duration
        // compared below would prove nothing.
        QVERIFY(clock.elapsed() >= 3000);
        // The confirmation, then the error. Only the error is held open by the hook.
        QCOMPARE(s.messages.count(), 2);
        const QStringList duration = lastJournalFields().value(5).split(QLatin1Char(':'));
        QCOMPARE(duration.size(), 2);
        // The journal writes minutes and seconds: "00:01" gives 0 * 60 + 1 = 1, which passes,
        // whereas a duration that included the message would be 3 or more.
        QVERIFY2(duration.at(0).toInt() * 60 + duration.at(1).toInt() < 3, qPrintable(duration.join(':')));
    }

    // The same restore as by the service, except that the check at the opening of the window
    // fails, which sends it to gbak.
    void restoreByGbakAfterAFailedCheck() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(source, backup), QString());
        const QString target = path("nouvelle.fdb");
        // The name checked is the target itself, which does not exist yet: the check cannot
        // succeed.
        Session s(target, target, backup);
        QVERIFY(!s.window.databaseOk());

        s.window.btnRestore->click();
        const QStringList log = logLines(s.window);
        QVERIFY2(log.size() > 3, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.at(0), rb_restoring_with_gbak);
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -C \"%1\" \"%2\" -USER SYSDBA -V")
                     .arg(backup, target));
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{rb_restore_ended, FormatArgs(rb_restore_next_step, {target})}));
        // On this way the progress is read in the log, so no progress window opens.
        QCOMPARE(s.boxes.progressWindows, 0);
        QCOMPARE(versionOf(target), QStringLiteral("2024"));
    }

    // A relative name that begins with "-" is a file, never a switch of gbak: restored there.
    void relativeTargetBeginningWithADashIsAFile() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(source, backup), QString());
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("-x")));
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder()));
        // No database is checked, so the restore goes to gbak, the tool that could take the
        // leading dash for a switch.
        Session s(QString(), QStringLiteral("-x/base.fdb"), backup);
        s.window.btnRestore->click();
        // Put back before the comparisons, as a failed one would leave the following tests in this
        // folder.
        QDir::setCurrent(current);

        const QString made = path("-x/base.fdb");
        const QStringList log = logLines(s.window);
        // The command shows the target's full path. It begins with "/", so gbak cannot read it as
        // a switch.
        QCOMPARE(log.at(1),
                 QStringLiteral(
                     "Exécution commande: ISC_PASSWORD=******** \"gbak\" -C \"%1\" \"%2\" -USER SYSDBA -V")
                     .arg(backup, made));
        QCOMPARE(log.last(), FormatArgs(rb_restore_next_step, {made}));
        QCOMPARE(versionOf(made), QStringLiteral("2024"));
        // Shows that the file was created in the folder named "-x" and that nothing else was left
        // there.
        QCOMPARE(filesIn(path("-x")), QStringList{"base.fdb"});
    }

    // Each row is a pair of names that the window must stop at before it touches anything, with
    // the exact message expected. Where several reasons could apply, the row also fixes which one
    // is told first.
    void refusals_data() {
        QTest::addColumn<bool>("restore");
        // "@" stands for an existing database file, "%" for a link to it, "#" for its folder,
        // "&" for this computer's name, "$" for an existing backup file.
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("backupText");
        QTest::addColumn<QString>("message");

        // The signs stay in the rows because the folder does not exist yet when they are built:
        // refusals() replaces them in the names and in the expected message alike.
        const QString existing = QStringLiteral("@");
        // Qt Test turns a plain character literal streamed into a row into a QString, which is the
        // type of these columns.
        QTest::newRow("backup without a database") << false << ""
                                                   << "/x.fbk" << rb_database_not_defined;
        QTest::newRow("backup without a backup file") << false << "/x.fdb"
                                                      << "" << rb_save_file_not_defined;
        QTest::newRow("restore without a database") << true << ""
                                                    << "/x.fbk" << rb_database_not_defined;
        QTest::newRow("restore without a backup file") << true << "/x.fdb"
                                                       << "" << rb_save_file_not_defined;
        // A server name followed by a file name without any folder: the server could not tell
        // where to put the database.
        QTest::newRow("restore target without a separator")
            << true << "serveur:famille.fdb"
            << "/x.fbk"
            << FormatArgs(rb_database_to_restore_must_be_in_you_home,
                          {QStringLiteral("serveur:famille.fdb")}) +
                   QStringLiteral("Gardez vos informations. La restauration peut les effacer.");
        // A database of this computer that exists may be moved aside instead: the one question
        // says so (the kept name, with its time, follows the part compared).
        QTest::newRow("restore onto an existing database")
            << true << existing << "$"
            << FormatArgs(rb_confirm_restore_setting_aside,
                          {existing, QStringLiteral("$"), QStringLiteral("|")})
                   .section(QLatin1Char('|'), 0, 0);
        // The file is recognized without its blank, but the message repeats the name as it was
        // typed, blank included.
        QTest::newRow("restore onto an existing database typed with a blank")
            << true << QStringLiteral(" ") + existing << "$"
            << FormatArgs(rb_confirm_restore_setting_aside,
                          {QStringLiteral(" ") + existing, QStringLiteral("$"), QStringLiteral("|")})
                   .section(QLatin1Char('|'), 0, 0);
        // Nothing can come of a backup file that is not there: said before any question.
        QTest::newRow("restore from a backup file that does not exist")
            << true << "#/nouvelle.fdb"
            << "#/absente.fbk" << FormatArgs(rb_backup_file_missing, {QStringLiteral("#/absente.fbk")});
        // Two reasons to stop meet here. The missing backup is told first, and the question about
        // moving the database aside is not asked.
        QTest::newRow("restore onto an existing database from a backup file that does not exist")
            << true << existing << "#/absente.fbk"
            << FormatArgs(rb_backup_file_missing, {QStringLiteral("#/absente.fbk")});
        QTest::newRow("restore from a folder")
            << true << "#/nouvelle.fdb"
            << "#" << FormatArgs(rb_backup_file_is_a_folder, {QStringLiteral("#")});

        // A backup written into the database's own file would replace the database.
        const QString intoTheDatabase = FormatArgs(rb_cannot_save_into_the_database, {existing});
        // In this group the message names the backup as the user typed it, even when the two names
        // reach the same file by different roads. The link and the respelled path therefore appear
        // in their own messages.
        QTest::newRow("backup into the database itself") << false << existing << existing << intoTheDatabase;
        QTest::newRow("backup into the database through a link")
            << false << existing << "%"
            << FormatArgs(rb_cannot_save_into_the_database, {QStringLiteral("%")});
        // The reverse of the previous row: now the database is named through the link, so both
        // names have to be followed to the real file before they are compared.
        QTest::newRow("backup of a link into the database") << false << "%" << existing << intoTheDatabase;
        // The path goes through the folder "sous", which must exist for the system to follow it;
        // refusals() creates it.
        QTest::newRow("backup into the database spelled another way")
            << false << existing << "#/./sous/../existante.fdb"
            << FormatArgs(rb_cannot_save_into_the_database, {QStringLiteral("#/./sous/../existante.fdb")});
        // A host name that means this computer is removed before the files are compared. This row
        // and the next two cover the usual name, an address with a port, and the machine's own
        // name.
        QTest::newRow("backup of this computer's server database into its file")
            << false << "localhost:@" << existing << intoTheDatabase;
        QTest::newRow("backup of this computer's server database by address and port")
            << false << "127.0.0.1/3050:@" << existing << intoTheDatabase;
        QTest::newRow("backup of a database on this computer named by its name")
            << false << "&:@" << existing << intoTheDatabase;
        // For a restore the roles are reversed: the target would overwrite the backup being read.
        // The message names the target.
        QTest::newRow("restore onto the backup file itself")
            << true << "localhost:@" << existing
            << FormatArgs(rb_cannot_restore_onto_the_backup, {QStringLiteral("localhost:@")});

        // The engine records 255 bytes of a database name in a backup, and takes no longer path.
        const QString longName =
            QStringLiteral("/") + QString(300, QLatin1Char('b')) + QStringLiteral(".fdb");
        // The name is 1 + 300 + 4 = 305 characters long, and as many bytes, above the limit of
        // 255.
        QTest::newRow("backup of a name too long to be recorded")
            << false << longName << "/x.fbk" << FormatArgs(rb_database_name_too_long, {longName});
        // An "é" takes two bytes in UTF-8: the name has 131 characters, below the limit, but 1 + 2
        // * 130 = 261 bytes, above it. A check that counted characters would let it through.
        QTest::newRow("backup of a name too long in bytes, not in characters")
            << false << QStringLiteral("/") + QString(130, QChar(0xe9)) << "/x.fbk"
            << FormatArgs(rb_database_name_too_long, {QStringLiteral("/") + QString(130, QChar(0xe9))});
        // The backup file exists, so that the length of the target is the one reason left to
        // refuse.
        QTest::newRow("restore into a path too long")
            << true << longName << "$" << FormatArgs(rb_restore_path_too_long, {longName});
    }
    void refusals() {
        QFETCH(bool, restore);
        QFETCH(QString, databaseText);
        QFETCH(QString, backupText);
        QFETCH(QString, message);

        const QString existing = path("existante.fdb");
        // Plain text is enough, as these refusals come before anything is opened, and it shows at
        // the end that the file was not written to.
        writeFile(existing, "une base");
        const QString backupFile = path("sauvegarde.fbk");
        writeFile(backupFile, "une sauvegarde");
        const QString link = path("lien.fdb");
        QVERIFY(QFile::link(existing, link));
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("sous")));
        // The loop goes through pointers so that it changes the variables themselves. Each
        // replacement also reads what the previous ones have put in, so the temporary folder's
        // path must contain none of the five signs.
        for (QString* text : {&databaseText, &backupText, &message}) {
            text->replace(QLatin1Char('@'), existing);
            text->replace(QLatin1Char('%'), link);
            text->replace(QLatin1Char('#'), folder());
            text->replace(QLatin1Char('&'), QSysInfo::machineHostName());
            text->replace(QLatin1Char('$'), backupFile);
        }

        Session s(QString(), databaseText, backupText);
        // A text placed in the log beforehand: a refusal must leave it there, whereas an operation
        // that starts would replace it.
        s.window.MemoInfos->setPlainText(QStringLiteral("journal d'avant"));
        QPushButton* button = restore ? s.window.btnRestore : s.window.btnSauve;
        bool lockedMeanwhile = false;
        // Connected after the log has been filled, so that this first change is not counted. It
        // would catch an operation that locks the window, writes to the log and then puts
        // everything back before the click returns.
        connect(s.window.MemoInfos, &QPlainTextEdit::textChanged, this,
                [&] { lockedMeanwhile |= s.window.busy(); });
        // A database of this computer that exists may be moved aside instead: not taken here.
        s.messages.answer(DialogResult::Cancel);
        button->click();

        // The rows that offer to move the database aside are recognized by the first words of
        // their question. They expect a confirmation with Yes and Cancel, compared by its
        // beginning since the kept name contains the time; the other rows expect an error compared
        // whole.
        const bool asideOffered = restore && message.startsWith(QStringLiteral("Vous avez demandé"));
        QCOMPARE(s.messages.count(), 1);
        if (asideOffered)
            QVERIFY2(s.messages.last().text.startsWith(message), qPrintable(s.messages.last().text));
        else
            QCOMPARE(s.messages.last().text, message);
        QCOMPARE(s.messages.last().kind, asideOffered ? MessageKind::Confirmation : MessageKind::Error);
        QCOMPARE(s.messages.last().buttons, asideOffered ? buttons({Yes, Cancel}) : buttons({Cancel}));
        QCOMPARE(s.messages.last().owner.data(), &s.window);
        QCOMPARE(s.messages.last().style, BoldText);
        QCOMPARE(s.window.MemoInfos->toPlainText(), QStringLiteral("journal d'avant"));
        QVERIFY(!lockedMeanwhile);
        // A refused name does not enter the list of remembered databases.
        QCOMPARE(s.window.edNomBase->count(), 0);
        QCOMPARE(readFile(existing), QByteArray("une base"));
    }

    void noToTheConfirmationChangesNothing_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    // Both buttons are tested with the same files. The log, the list of names, the backup and the
    // folder must be as they were before the click.
    void noToTheConfirmationChangesNothing() {
        QFETCH(bool, restore);
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(database, backup), QString());
        const QByteArray backupBefore = readFile(backup);
        // A restore needs a name that does not exist yet, or it would lead to the question about
        // moving the database aside.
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
        // No new database, no record and no temporary file: nothing is created before the answer
        // is known.
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
        QCOMPARE(s.boxes.progressWindows, 0);
    }

    void existingBackupSurvivesAFailedBackupByGbak() {
        REQUIRE_SERVER();
        const QString backup = path("famille.fbk");
        writeFile(backup, "la sauvegarde d'hier");
        const QString missing = onServer(path("absente.fdb"));
        // No check has been made and the name carries a host, so the failure comes from gbak when
        // it tries to open a database that is not there.
        Session s(QString(), missing, backup);

        s.window.btnSauve->click();
        const QStringList log = logLines(s.window);
        // Proves that gbak was really started. A refusal before it would leave the old backup
        // intact as well, without testing anything.
        QCOMPARE(log.first(), SavingWithGbak);
        QCOMPARE(log.last(), ErrorsWhileSaving);
        QVERIFY(!log.contains(SaveEnded));
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        // The file that gbak was to write has a name of its own beside the backup, and is gone
        // too.
        QCOMPARE(filesIn(folder()), QStringList{"famille.fbk"});
    }

    void existingBackupSurvivesAFailedOpening() {
        const QString notADatabase = path("famille.fdb");
        writeFile(notADatabase, "ceci n'est pas une base de données");
        const QString backup = path("famille.fbk");
        writeFile(backup, "la sauvegarde d'hier");
        Session s(QString(), notADatabase, backup);

        s.window.btnSauve->click();
        // One message in French after the confirmation, and no backup attempted on a database
        // that did not open.
        const QString reason =
            failurereason::frenchText(failurereason::Cause::NotADatabase, failurereason::Operation::Backup);
        // The confirmation, then a single error: the failed opening is not followed by a second
        // message about the backup.
        QCOMPARE(s.messages.count(), 2);
        // The same reason is used twice: with a capital when it opens the message, as it is when
        // it follows "Erreur : " in the outcome line. The message may go on after it, hence the
        // comparison of the beginning only.
        QVERIFY2(s.messages.last().text.startsWith(reason.left(1).toUpper() + reason.mid(1)),
                 qPrintable(s.messages.last().text));
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        QCOMPARE(s.messages.last().buttons, buttons({Cancel}));
        QCOMPARE(s.boxes.progressWindows, 0);
        QCOMPARE(logLines(s.window), QStringList());
        QCOMPARE(outcomeLine(s.window), QStringLiteral("✖ Erreur : ") + reason);
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
        // The early exit must unlock the window just as a normal end does.
        QVERIFY(!s.window.busy());
    }

    // The service reports its failure in its own window and returns normally: the log must
    // not say that the backup was made.
    void failedServiceBackupIsReportedAsAFailure() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        // A folder under the backup's name passes the window's own checks but cannot be replaced
        // by a file, so the failure arises within the service's work.
        const QString folderAsBackup = path("dossier");
        QVERIFY(QDir().mkpath(folderAsBackup));
        Session s(database, database, folderAsBackup);

        s.window.btnSauve->click();
        // The service did start, so this is not a refusal made beforehand.
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(s.messages.count(), 2); // the confirmation, then the service's error
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        QCOMPARE(logLines(s.window), QStringList{ErrorsWhileSaving});
        QVERIFY(QFileInfo(folderAsBackup).isDir());
    }

    void failedServiceRestoreLeavesNoDatabase_data() {
        QTest::addColumn<bool>("truncated"); // else a file that is no backup at all
        QTest::newRow("not a backup") << false;
        // The service creates the temporary database and fills it before it stops.
        QTest::newRow("truncated backup") << true;
    }
    void failedServiceRestoreLeavesNoDatabase() {
        QFETCH(bool, truncated);
        const QString checked = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(checked), QString());
        const QString notABackup = path("famille.fbk");
        // The filler is replaced by a real backup in the truncated case. In the other case it
        // stays, and the service stops at its first bytes.
        writeFile(notABackup, QByteArray(4096, 'x'));
        if (truncated) {
            QCOMPARE(fixtures::gbakBackup(checked, notABackup), QString());
            const QByteArray bytes = readFile(notABackup);
            // Two thirds of a real backup: of 90000 bytes, the first 60000 remain. The beginning
            // is valid, so the restore starts and runs out of data on the way.
            writeFile(notABackup, bytes.left(bytes.size() * 2 / 3));
        }
        const QString target = path("restauree.fdb");
        Session s(checked, target, notABackup);
        QVERIFY(s.window.databaseOk());

        s.window.btnRestore->click();
        QCOMPARE(s.boxes.progressWindows, 1);
        QCOMPARE(logLines(s.window), QStringList{rb_errors_while_restoring});
        // Neither the target nor the temporary database that was being filled remains.
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
    }

    void failedGbakRestoreLeavesNoPartialDatabase() {
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString complete = path("complete.fbk");
        QCOMPARE(fixtures::gbakBackup(source, complete), QString());
        const QByteArray bytes = readFile(complete);
        const QString truncated = path("tronquee.fbk");
        // The cut is the same as in the service's test, so gbak has time to create the database
        // before it fails.
        writeFile(truncated, bytes.left(bytes.size() * 2 / 3));
        const QString target = path("nouvelle.fdb");
        // The target does not exist when it is checked, which leads to gbak.
        Session s(target, target, truncated);

        s.window.btnRestore->click();
        const QStringList log = logLines(s.window);
        QCOMPARE(log.first(), rb_restoring_with_gbak);
        QCOMPARE(log.last(), rb_errors_while_restoring);
        QVERIFY(!QFileInfo::exists(target));
    }

    // A backup that fails after it has begun writing leaves the old backup as it was, on
    // both ways (the tools delete what they wrote, which must not be the old backup).
    void oldBackupSurvivesABackupThatFailsHalfWay_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("service") << false;
        QTest::newRow("gbak") << true;
    }
    void oldBackupSurvivesABackupThatFailsHalfWay() {
        QFETCH(bool, throughServer);
        if (throughServer)
            REQUIRE_SERVER();
        const QString file = path("famille.fdb");
        // The damage is done straight in the file, before the server or the window opens the
        // database.
        QCOMPARE(createDamagedDatabase(file), QString());
        const QString database = throughServer ? onServer(file) : file;
        const QString backup = path("famille.fbk");
        writeFile(backup, "la sauvegarde d'hier");
        // Without a check at the opening, the local row shows that the backup opens the database
        // itself: the damaged page does not prevent the opening, only the reading of the table.
        Session s(QString(), database, backup);

        s.window.btnSauve->click();
        const QStringList log = logLines(s.window);
        QCOMPARE(log.last(), ErrorsWhileSaving);
        // Shows that the failure came while rows were being written and not at the opening. The
        // service's way writes no such line to the log.
        if (throughServer)
            QVERIFY2(log.contains(QStringLiteral("gbak:    writing data for table PERSONNES")),
                     qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
    }

    // No file can be made beside the old backup (here its name leaves no room for a longer
    // one): the backup is refused rather than written over the old one.
    void noRoomForATemporaryFileRefusesTheBackup_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("service") << false;
        QTest::newRow("gbak") << true;
    }
    void noRoomForATemporaryFileRefusesTheBackup() {
        QFETCH(bool, throughServer);
        if (throughServer)
            REQUIRE_SERVER();
        const QString file = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(file), QString());
        const QString database = throughServer ? onServer(file) : file;
        // The name has 240 + 4 = 244 characters, which a file system limited to 255 accepts. The
        // temporary name adds a dot before it, ".en-cours-" and five characters after it, 16 in
        // all, which makes 260.
        const QString name = QString(240, QLatin1Char('f')) + QStringLiteral(".fbk");
        const QString backup = m_folder->filePath(name);
        writeFile(backup, "la sauvegarde d'hier");
        Session s(QString(), database, backup);

        s.window.btnSauve->click();
        QCOMPARE(s.messages.count(), 2);
        QVERIFY2(
            s.messages.last().text.startsWith(QStringLiteral("Opération impossible : ") +
                                              failurereason::frenchText(failurereason::Cause::NameTooLong,
                                                                        failurereason::Operation::Backup)),
            qPrintable(s.messages.last().text));
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        QVERIFY(!logLines(s.window).contains(SaveEnded));
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        // The folder lists just the database and the old backup, so nothing was created under a
        // shortened name either.
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fdb", name}));
    }

    // The folder named for the backup cannot be made: the message names it. A bare file name
    // goes into the current folder.
    void backupFolderThatCannotBeMade_data() {
        QTest::addColumn<QString>("backupText"); // "@" stands for the test's folder
        QTest::addColumn<QString>("shownFolder");
        QTest::addColumn<bool>("readOnlyParent");
        // A plain file stands where a folder would be needed, so the creation fails even for root.
        // The message names the folder of the backup and not the file in its way.
        QTest::newRow("under a file") << "@/fichier/sous/f.fbk"
                                      << "@/fichier/sous" << false;
        // Root creates folders anywhere: the row is left out where it could not fail.
        if (geteuid() != 0)
            QTest::newRow("under a read-only folder") << "@/lecture/sous/f.fbk"
                                                      << "@/lecture/sous" << true;
    }
    void backupFolderThatCannotBeMade() {
        QFETCH(QString, backupText);
        QFETCH(QString, shownFolder);
        QFETCH(bool, readOnlyParent);
        backupText.replace(QLatin1Char('@'), folder());
        shownFolder.replace(QLatin1Char('@'), folder());
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        writeFile(path("fichier"), "un fichier");
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("lecture")));
        // The folder can still be entered and listed, but nothing can be created in it.
        if (readOnlyParent)
            QVERIFY(QFile::setPermissions(path("lecture"), QFile::ReadOwner | QFile::ExeOwner));
        Session s(QString(), database, backupText);

        s.window.btnSauve->click();
        // Write access is given back before the comparisons: one that fails would leave the test,
        // and the temporary folder could then not be cleaned up normally. The other row does not
        // need it but is not disturbed by it.
        QFile::setPermissions(path("lecture"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The confirmation comes first: the folder is created only once the user has agreed.
        QCOMPARE(s.messages.count(), 2);
        QCOMPARE(s.messages.last().text, FormatArgs(rb_cannot_save_directory_does_not_exists, {shownFolder}));
        QCOMPARE(s.boxes.progressWindows, 0);
        QVERIFY(!QFileInfo::exists(path("lecture/sous")));
    }

    void bareBackupNameGoesIntoTheCurrentFolder() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        // Same care as in the other tests that change the current folder: it is put back before
        // the first comparison.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder()));
        Session s(database, database, QStringLiteral("famille.fbk"));
        s.window.btnSauve->click();
        QDir::setCurrent(previous);
        QCOMPARE(logLines(s.window), QStringList{SaveEnded});
        QCOMPARE(gbakRestore(path("famille.fbk"), path("copie.fdb")), QString());
    }

    // The confirmation of a backup says so when the file it replaces is not this database's
    // backup.
    void confirmationWarnsBeforeReplacingAnotherFile_data() {
        QTest::addColumn<QString>("existingFile"); // what the backup file holds before
        QTest::addColumn<QString>("warning");      // "@" stands for the other database
        QTest::newRow("no file yet") << ""
                                     << "";
        QTest::newRow("a backup of this database") << "cette base"
                                                   << "";
        QTest::newRow("a backup of another database")
            << "une autre base" << FormatArgs(rb_file_holds_backup_of_database, {QStringLiteral("@")});
        QTest::newRow("a file that is no backup") << "du texte" << rb_file_is_not_a_backup;
    }
    void confirmationWarnsBeforeReplacingAnotherFile() {
        QFETCH(QString, existingFile);
        QFETCH(QString, warning);
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString other = path("autre.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(other), QString());
        const QString backup = path("famille.fbk");
        // The words in the column are keys for these branches, not contents. An empty one matches
        // no branch, and no file is made.
        if (existingFile == QLatin1String("cette base"))
            QCOMPARE(fixtures::gbakBackup(database, backup), QString());
        else if (existingFile == QLatin1String("une autre base"))
            QCOMPARE(fixtures::gbakBackup(other, backup), QString());
        else if (existingFile == QLatin1String("du texte"))
            writeFile(backup, "la liste des courses");
        const QByteArray before = readFile(backup);
        // The other database's path is known only now, so the row held "@" in its place.
        warning.replace(QLatin1Char('@'), other);

        Session s(database, database, backup);
        // Answering No is enough here, as the subject is the question itself; it also lets the old
        // file be compared afterwards.
        s.messages.answer(DialogResult::No);
        s.window.btnSauve->click();
        QCOMPARE(s.messages.count(), 1);
        const QString question = FormatArgs(rb_confirm_you_asked_database_saving, {database, backup});
        // The warning comes first, then an empty line, then the usual question unchanged.
        QCOMPARE(s.messages.last().text,
                 warning.isEmpty() ? question : warning + QStringLiteral("\r\n\r\n") + question);
        // A warning is set apart from the question, and the window then starts on "Non".
        QCOMPARE(s.messages.last().warningFirst, !warning.isEmpty());
        // None leaves the choice of the default button to the message window. With a warning, a
        // hasty press of Enter answers No.
        QCOMPARE(s.messages.last().defaultAnswer, warning.isEmpty() ? DialogResult::None : DialogResult::No);
        QCOMPARE(readFile(backup), before);
    }

    // gbak creates the database: a server refuses one that exists, which is never replaced.
    void restoreThroughAServerNeverReplacesADatabase() {
        REQUIRE_SERVER();
        const QString existing = onServer(path("existante.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(existing, true, fixtures::testServerPassword()),
                 QString());
        const QString other = path("autre.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(other, false), QString());
        const QString backup = path("autre.fbk");
        QCOMPARE(fixtures::gbakBackup(other, backup), QString());
        // The target is a database that already exists on the server and the backup is that of
        // another one, so a replacement would be possible if gbak were told to allow it.
        Session s(QString(), existing, backup);

        // gbak's way: a server that does not offer its restore service.
        const QString streamed = StreamedBackupName;
        StreamedBackupName = path("absent.fbk");
        // For this one click the program believes that the restore service is absent. The global
        // is put back on the next line.
        s.window.btnRestore->click();
        StreamedBackupName = streamed;
        QStringList log = logLines(s.window);
        log.removeFirst(); // the fallback line
        QCOMPARE(log.first(), rb_restoring_with_gbak);
        QCOMPARE(log.last(), rb_errors_while_restoring);
        // A confirmation, then the error. For a host:path name the window does not offer to move
        // the database aside: the server's refusal is what reveals that it exists.
        QCOMPARE(s.messages.count(), 2);
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_database_to_restore_must_not_exist, {existing}) + rb_keep_you_data);
        QCOMPARE(s.messages.last().kind, MessageKind::Error);
        // The database still opens and answers after the refused restore.
        QCOMPARE(versionOf(existing), QStringLiteral("2024"));
    }

    // A file that appears under the target's name while the confirmation is open is kept.
    void targetThatAppearsDuringTheConfirmationIsKept_data() {
        QTest::addColumn<bool>("checked"); // the service way after a check, else gbak
        QTest::newRow("service") << true;
        QTest::newRow("gbak") << false;
    }
    void targetThatAppearsDuringTheConfirmationIsKept() {
        QFETCH(bool, checked);
        const QString source = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(source), QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(source, backup), QString());
        const QString target = path("nouvelle.fdb");
        // Checking the source succeeds and leads to the service; checking the target, which does
        // not exist yet, fails and leads to gbak.
        Session s(checked ? source : target, target, backup);
        QCOMPARE(s.window.databaseOk(), checked);
        // The file is created after the window has found the name free, so the restore has to look
        // again once the user has agreed. The test on the kind keeps the hook from writing the
        // file again during the error message, which would hide a deletion.
        s.messages.whileShown = [&](const MessageRecorder::Message& message) {
            if (message.kind == MessageKind::Confirmation)
                writeFile(target, "une base de Lignorama");
        };

        s.window.btnRestore->click();
        QCOMPARE(s.messages.count(), 2);
        QCOMPARE(s.messages.last().text,
                 FormatArgs(rb_database_to_restore_must_not_exist, {target}) + rb_keep_you_data);
        // The log says that the restore was not made, which is not the line of a restore that
        // started and failed.
        QCOMPARE(logLines(s.window), QStringList{rb_restore_not_made});
        QCOMPARE(readFile(target), QByteArray("une base de Lignorama"));
        // The second look comes before the work: the service has not been started.
        QCOMPARE(s.boxes.progressWindows, 0);
    }

    // Temporary files that a killed run left beside the file are removed by the next
    // operation on it; no other file is.
    void leftoversOfAKilledRunAreRemoved_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void leftoversOfAKilledRunAreRemoved() {
        QFETCH(bool, restore);
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("famille.fbk");
        if (restore)
            QCOMPARE(fixtures::gbakBackup(database, backup), QString());
        const QString file = restore ? QStringLiteral("restauree.fdb") : QStringLiteral("famille.fbk");
        // The form of a temporary name: a dot, the name of the final file, ".en-cours-" and five
        // characters. It is built around the file that the operation will write, the backup in one
        // row and the restored database in the other.
        writeFile(folder() + QStringLiteral("/.") + file + QStringLiteral(".en-cours-k3x9a"), "un reste");
        // The same beginning but another ending, "notes.txt" in place of the five characters: a
        // cleaning that compared only the beginning would delete it.
        writeFile(folder() + QStringLiteral("/.") + file + QStringLiteral(".en-cours-notes.txt"), "a garder");
        Session s(database, restore ? path("restauree.fdb") : database, backup);

        (restore ? s.window.btnRestore : s.window.btnSauve)->click();
        QCOMPARE(logLines(s.window).last(),
                 restore ? FormatArgs(rb_restore_next_step, {path("restauree.fdb")}) : SaveEnded);
        // The leftover ending in "k3x9a" is absent from the list, whereas the look-alike is in it.
        QStringList expected{QStringLiteral("famille.fbk"), QStringLiteral("famille.fdb"),
                             QLatin1Char('.') + file + QStringLiteral(".en-cours-notes.txt")};
        if (restore)
            expected << QStringLiteral("restauree.fdb");
        else
            expected << QStringLiteral("famille.fbk.json"); // the new backup's record
        // Both lists are sorted the same way, so the place of the name that begins with a dot does
        // not matter.
        expected.sort();
        QStringList found = filesIn(folder());
        found.sort();
        QCOMPARE(found, expected);
    }

    void windowIsLockedWhileGbakRuns() {
        REQUIRE_SERVER();
        const QString database = onServer(path("serveur.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        Session s(QString(), database, path("serveur.fbk"));
        // One control is disabled beforehand, and the cursor is changed on the next line:
        // unlocking must bring back the state that was there, not enable everything and reset the
        // cursor.
        s.window.cbFichierLocal->setEnabled(false);
        SetScreenCursor(Qt::CrossCursor);

        // The starting values are the opposite of what is expected, so a sample that was never
        // taken cannot pass for a good one.
        struct Seen {
            bool sampled = false;
            bool busy = false;
            bool buttonsUsable = true;
            bool fieldsUsable = true;
            bool logEnabled = false;
            std::optional<Qt::CursorShape> cursor;
            bool closed = true;
        } seen;
        // The click does not return before gbak has ended. A change of the log is the occasion to
        // look at the window in the meantime.
        connect(s.window.MemoInfos, &QPlainTextEdit::textChanged, this, [&] {
            // One sample is enough, and it waits for the first line from gbak itself: the two
            // lines before it are written by the program, possibly before gbak runs.
            if (seen.sampled || !s.window.MemoInfos->toPlainText().contains(QLatin1String("\ngbak:")))
                return;
            // Set before the rest, so that a change of the log caused by the lines below does not
            // take the sample a second time.
            seen.sampled = true;
            seen.busy = s.window.busy();
            seen.buttonsUsable = s.window.btnSauve->isEnabled() || s.window.btnRestore->isEnabled() ||
                                 s.window.btnQuitter->isEnabled();
            seen.fieldsUsable = s.window.edNomBase->isEnabled() || s.window.edNomSauv->isEnabled();
            // Qt sets this attribute on a widget that was disabled by itself. The log must not be,
            // so that it can still be read and scrolled while the rest is locked.
            seen.logEnabled = !s.window.MemoInfos->testAttribute(Qt::WA_ForceDisabled);
            seen.cursor = ScreenCursor();
            // close() returns false when the window refuses to close, as it must while gbak is
            // running.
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
        // The refusal lasted only as long as the operation: the same call now succeeds.
        QVERIFY(s.window.close());
    }

    // "Garder aussi les N sauvegardes précédentes" on both paths: a backup that succeeds keeps
    // the previous one under its date and removes the dated copies beyond N, so that N + 1
    // backups remain; look-alikes stay.
    void successfulBackupKeepsADatedCopy_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("local, by the service") << false;
        QTest::newRow("server, by gbak") << true;
    }
    void successfulBackupKeepsADatedCopy() {
        QFETCH(bool, throughServer);
        if (throughServer)
            REQUIRE_SERVER();
        const QString database = throughServer ? onServer(path("famille.fdb")) : path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        const QString backup = path("Famille.FBK");
        writeFile(backup, "la sauvegarde d'hier");
        // This time becomes the date in the kept name: 16 December 2026 at 21:04:05 gives
        // "_2026-12-16_210405".
        setModified(backup, QDateTime(QDate(2026, 12, 16), QTime(21, 4, 5)));
        writeFile(path("Famille_2026-12-01_080000.FBK"), "la plus ancienne");
        for (const char* name : lookAlikes)
            writeFile(path(name), name);
        Session s(throughServer ? QString() : database, database, backup);
        // N is 1. Yesterday's backup becomes the one dated copy, the copy of 1 December is then
        // one too many, and two backups remain: the new one and yesterday's.
        s.window.seGarderSauvegardes->setValue(1);

        s.window.btnSauve->click();
        const QStringList log = logLines(s.window);
        const QString kept = path("Famille_2026-12-16_210405.FBK");
        QVERIFY2(log.contains(SaveEnded), qPrintable(log.join(QLatin1Char('\n'))));
        // The copies are handled after the backup is declared complete: first the previous one is
        // renamed, then the old ones are removed. The lines before are left out, as only gbak
        // writes any there.
        QCOMPARE(log.mid(log.indexOf(SaveEnded) + 1),
                 (QStringList{"Sauvegarde précédente conservée : " + kept,
                              "Ancienne sauvegarde supprimée : " + path("Famille_2026-12-01_080000.FBK")}));
        // The old backup is kept under its date with its contents unchanged.
        QCOMPARE(readFile(kept), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(gbakRestore(backup, path("copie.fdb")), QString()); // the new backup is a real one
        // The new backup's record; the previous backup had none, nor has its copy.
        QStringList expected{"Famille.FBK", "Famille.FBK.json", "Famille_2026-12-16_210405.FBK", "copie.fdb",
                             "famille.fdb"};
        for (const char* name : lookAlikes) {
            expected << name;
            QCOMPARE(readFile(path(name)), QByteArray(name));
        }
        expected.sort();
        // The whole folder is compared, so that neither a deleted look-alike nor a forgotten
        // temporary file can go unnoticed.
        QCOMPARE(filesIn(folder()), expected);
    }

    // The second place chosen in its dialog: the backup's own folder is refused, another folder
    // kept (on this same disk, once the user agrees); the next backup is copied there, the last
    // line and the line under the backup say so.
    void backupCopiedToTheSecondPlace() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("Famille.FBK");
        // This folder stands for a removable disk but is on the same one as the backup, hence the
        // question that the test answers with Yes further down.
        const QString usb = path("cle");
        QVERIFY(QDir().mkpath(usb));
        Session s(database, database, backup);
        QCOMPARE(s.window.lbDerniereCopie->text(), QStringLiteral("Aucune copie hors de cet ordinateur."));
        // The button opens a modal dialog and does not return until it is closed. The zero timer
        // is set beforehand and fires in the dialog's own event loop, where the dialog is the
        // active modal widget. The folder is copied into the inner function, which does not depend
        // on the caller's variable being alive when it runs.
        const auto chooseInDialog = [&](const QString& folder) {
            QTimer::singleShot(0, [folder] {
                auto* dialog = qobject_cast<TSecondPlaceDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->edDossier->setText(folder);
                QTest::keyClick(dialog->btnOK, Qt::Key_Space);
                // A refused folder leaves the dialog open. It has to be closed here, or the click
                // on the button would not return and the test would hang.
                if (dialog->isVisible())
                    dialog->reject();
            });
            s.window.btnCopieAilleurs->click();
        };
        chooseInDialog(folder());
        QCOMPARE(s.messages.last().text,
                 QStringLiteral("Ce dossier est celui de la sauvegarde elle-même : choisissez "
                                "un dossier sur un autre disque."));
        // The refusal has saved nothing: no copy is wanted yet.
        QVERIFY(!secondplacesettings::saved().wanted());

        s.messages.answer(DialogResult::Yes); // this same disk, all the same
        chooseInDialog(usb);
        QVERIFY(s.messages.last().text.startsWith(QStringLiteral("Ce dossier est sur le même disque")));
        QCOMPARE(secondplacesettings::saved().folder, usb);

        s.window.btnSauve->click();
        // The record goes with the backup, so the copy is as complete as the original.
        QCOMPARE(filesIn(usb), (QStringList{"Famille.FBK", "Famille.FBK.json"}));
        QCOMPARE(readFile(usb + "/Famille.FBK"), readFile(backup));
        // The outcome line ends with the result of the copy, which was read again and not just
        // written.
        QVERIFY2(outcomeLine(s.window).endsWith(" ; copie : vérifiée sur le dossier " + usb),
                 qPrintable(outcomeLine(s.window)));
        QVERIFY2(s.window.lbDerniereCopie->text().startsWith(
                     QStringLiteral("Dernière copie hors de cet ordinateur : il y a moins d'une minute")),
                 qPrintable(s.window.lbDerniereCopie->text()));
        // Stores an empty choice, so that no second place outlives the test.
        QVERIFY(secondplacesettings::remember({}));
    }

    // A backup that fails, or whose verification fails, renames and removes nothing.
    void failedBackupKeepsEveryCopy_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::addColumn<bool>("damaged"); // the new backup is damaged before its verification
        QTest::addColumn<bool>("missing"); // else a file that is no database
        // In the first and third rows the backup is written and then found to be bad; in the other
        // two the database cannot be opened at all. Both kinds are tried on both ways.
        QTest::newRow("local, verification fails") << false << true << false;
        QTest::newRow("local, not a database") << false << false << false;
        QTest::newRow("server, verification fails") << true << true << false;
        QTest::newRow("server, missing database") << true << false << true;
    }
    void failedBackupKeepsEveryCopy() {
        QFETCH(bool, throughServer);
        QFETCH(bool, damaged);
        QFETCH(bool, missing);
        if (throughServer)
            REQUIRE_SERVER();
        const QString database = throughServer ? onServer(path("famille.fdb")) : path("famille.fdb");
        if (damaged)
            QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                     QString());
        else if (!missing)
            writeFile(path("famille.fdb"), "ceci n'est pas une base de données");
        // The program calls this hook between the writing of the new backup and its verification.
        // Cutting the file in half makes a backup that ended well fail its test. In the rows
        // without a usable database no backup is completed, so the hook has nothing to damage.
        backupverification::afterBackupWritten = [](const QString& file) {
            QFile written(file);
            written.resize(written.size() / 2);
        };
        // The hook is a global: the destructor removes it even when a failed comparison returns
        // early, otherwise the backups of later tests would be damaged too.
        struct ForgetHook {
            ~ForgetHook() { backupverification::afterBackupWritten = nullptr; }
        } forgetHook;
        const QString backup = path("Famille.FBK");
        writeFile(backup, "la sauvegarde d'hier");
        writeFile(path("Famille_2026-12-01_080000.FBK"), "la plus ancienne");
        writeFile(path("Famille_2026-12-02_080000.FBK"), "avant-hier");
        const QStringList before = filesIn(folder());
        // WindowSession is used directly because its last argument, true, turns on the test
        // restore that must notice the damage. Only the local row with a real database has
        // something to check when the window opens; the others pass an empty name.
        WindowSession s(throughServer || !damaged ? QString() : database, database, backup, true);
        // With N at 1, a successful backup would rename yesterday's file and remove dated copies.
        // A program that tidied up before knowing the outcome would therefore be caught here.
        s.window.seGarderSauvegardes->setValue(1);

        s.window.btnSauve->click();
        QVERIFY(!logLines(s.window).contains(SaveEnded));
        // The same names as before the click: nothing renamed, removed or left over. The contents
        // are then compared one by one, as a file could have been replaced under its own name.
        QCOMPARE(filesIn(folder()), before);
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(readFile(path("Famille_2026-12-01_080000.FBK")), QByteArray("la plus ancienne"));
        QCOMPARE(readFile(path("Famille_2026-12-02_080000.FBK")), QByteArray("avant-hier"));
    }

private:
    // The names are read as Latin-1, so they must be plain ASCII here;
    // noRoomForATemporaryFileRefusesTheBackup, whose name is a QString, calls filePath itself. The
    // path is absolute or not as the temporary folder's is, and the file need not exist.
    QString path(const char* relative) const { return m_folder->filePath(QLatin1String(relative)); }
    QString folder() const { return m_folder->path(); }

    // A folder of its own for each test.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The class is declared in a .cpp file, so the code that moc generates for it has to be included
// at the end, after the declaration it refers to.
GB_APP_TEST_MAIN(TestOperations)
#include "test_operations.moc"
