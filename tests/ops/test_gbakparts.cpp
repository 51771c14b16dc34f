/*
 * Checks the parts that surround a run of gbak: the row counts read from its output, the command
 * and environment it is given, the trimming of names, and the files it leaves. No gbak runs here;
 * the tests write its files themselves in temporary folders. A BackupReplacement is built first,
 * the tool writes to its workingPath(), then commit() moves the result to the backup's name, while
 * discard() or simple destruction leaves the old backup in place. A NewDatabaseGuard is built
 * before the restore, so that it can tell a new database from one that already existed.
 */
#include "ops/backupreplacement.h"
#include "ops/backupverification.h"
#include "ops/gbakcommand.h"
#include "ops/newdatabaseguard.h"
#include "tests/support/testfiles.h"
#include "text/trimmedtext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

// The first bytes of a backup as gbak writes them: a backup record, then the format version.
const QByteArray backupStart("\x00\x02\x04\x0a\x00\x00\x00", 7);

} // namespace

class TestGbakParts : public QObject {
    Q_OBJECT

private slots:
    // The rows of each table as a backup's lines tell them: the last count after a table's
    // "writing data" line is its total.
    void writtenRows_data() {
        using Rows = backupverification::RowCounts;
        // "told" separates two results that look alike: no information about rows, and tables that
        // were read but hold none.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("told");
        QTest::addColumn<Rows>("rows");
        // BIG has two counts, 10000 then 25000, and its total is 25000, not their sum: gbak
        // reports a running count. "Mixed Case" shows that a table name may contain a blank, and
        // its count line that a trailing carriage return does no harm. EMPTY_T is kept with 0 and
        // not left out.
        QTest::newRow("gbak") << QStringList{"gbak:writing tables",
                                             "gbak:    writing table BIG",
                                             "gbak:    writing data for table BIG",
                                             "gbak:10000 records written",
                                             "gbak:25000 records written",
                                             "gbak:    writing data for table Mixed Case",
                                             "gbak:1 records written\r",
                                             "gbak:    writing data for table EMPTY_T",
                                             "gbak:0 records written",
                                             "gbak:writing table constraints"}
                              << true << Rows{{"BIG", 25000}, {"Mixed Case", 1}, {"EMPTY_T", 0}};
        // A count after another step belongs to no table; a table's line without a count yet
        // stands for none.
        QTest::newRow("count out of place")
            << QStringList{"gbak:    writing data for table A", "gbak:writing index X",
                           "gbak:5 records written", "gbak:    writing data for table B"}
            << true << Rows{{"A", 0}, {"B", 0}};
        // A restore says "restoring" and "restored" where a backup says "writing" and "written".
        // Its lines must give no result at all, or a restore could pass for a backup with no
        // tables.
        QTest::newRow("a restore's lines")
            << QStringList{"gbak:    restoring data for table A", "gbak:7 records restored"} << false
            << Rows{};
        QTest::newRow("no lines") << QStringList{} << false << Rows{};
    }
    // The optional is read only when a result is expected, since it has no value to read in the
    // other rows.
    void writtenRows() {
        QFETCH(QStringList, lines);
        QFETCH(bool, told);
        QFETCH(backupverification::RowCounts, rows);
        const std::optional<backupverification::RowCounts> read = backupverification::writtenRows(lines);
        QCOMPARE(read.has_value(), told);
        if (told)
            QCOMPARE(*read, rows);
    }

    // The password must not be among the arguments: it goes to gbak through the ISC_PASSWORD
    // variable. The arguments name the source first, then the target, then the switches.
    void backupCommand() {
        const GbakCommand command =
            GbakBackupCommand(QStringLiteral("/usr/bin/gbak"), QStringLiteral("serveur:/data/f.fdb"),
                              QStringLiteral("/home/u/sauvegardes/f.fbk"), QStringLiteral("SYSDBA"),
                              QStringLiteral("vortexpin"));
        QCOMPARE(command.program, QStringLiteral("/usr/bin/gbak"));
        QCOMPARE(command.arguments, (QStringList{"-B", "serveur:/data/f.fdb", "/home/u/sauvegardes/f.fbk",
                                                 "-USER", "SYSDBA", "-Z", "-V"}));
        QCOMPARE(command.environment.value(QStringLiteral("ISC_PASSWORD")), QStringLiteral("vortexpin"));
        // commandLine is the same command as one text, with the variable put in front. The program
        // and the two names are quoted there, the user name and the switches are not.
        QCOMPARE(command.commandLine,
                 QStringLiteral("ISC_PASSWORD=vortexpin \"/usr/bin/gbak\" -B \"serveur:/data/f.fdb\" "
                                "\"/home/u/sauvegardes/f.fbk\" -USER SYSDBA -Z -V"));
    }

    // The source comes first here too, so the backup now stands before the database. The database
    // name contains a blank: in the argument list it is one plain element, and only the text form
    // needs quotes around it.
    void restoreCommand() {
        const GbakCommand command = GbakRestoreCommand(
            QStringLiteral("gbak"), QStringLiteral("/home/u/f.fbk"),
            QStringLiteral("/home/u/nouvelle base.fdb"), QStringLiteral("ADMIN"), QStringLiteral("secret"));
        // Create mode: gbak refuses a database that exists instead of replacing it.
        QCOMPARE(command.arguments,
                 (QStringList{"-C", "/home/u/f.fbk", "/home/u/nouvelle base.fdb", "-USER", "ADMIN", "-V"}));
        QCOMPARE(command.environment.value(QStringLiteral("ISC_PASSWORD")), QStringLiteral("secret"));
        QCOMPARE(
            command.commandLine,
            QStringLiteral("ISC_PASSWORD=secret \"gbak\" -C \"/home/u/f.fbk\" \"/home/u/nouvelle base.fdb\" "
                           "-USER ADMIN -V"));
    }

    // gbak reads any argument that begins with "-" as a switch, and resolves a relative path
    // against its own folder: a name of a file becomes its full path.
    void namesAreNeverSwitches_data() {
        // The first two columns are what the caller passes, the last two what gbak must receive.
        // "@" is needed because the current folder is known only when the test runs.
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("backupGiven"); // "@" stands for the current folder
        QTest::addColumn<QString>("databaseGiven");
        // Made absolute, the name begins with a slash and can no longer be read as a switch.
        QTest::newRow("relative target beginning with a dash") << "/s/f.fbk"
                                                               << "-x/base.fdb"
                                                               << "/s/f.fbk"
                                                               << "@/-x/base.fdb";
        // There is no slash in this name; the leading dash alone is enough to have it made a full
        // path.
        QTest::newRow("relative backup beginning with a dash") << "-f.fbk"
                                                               << "/b/base.fdb"
                                                               << "@/-f.fbk"
                                                               << "/b/base.fdb";
        // The full path is also tidied: "bases/../base.fdb" becomes "base.fdb" in the current
        // folder.
        QTest::newRow("relative target") << "/s/f.fbk"
                                         << "bases/../base.fdb"
                                         << "/s/f.fbk"
                                         << "@/base.fdb";
        // The part before the colon names a server, so the path belongs to that machine and must
        // not be joined to a local folder. Its dash is not at the start of the argument and does
        // no harm.
        QTest::newRow("server names and aliases stay") << "/s/f.fbk"
                                                       << "serveur:/data/-x.fdb"
                                                       << "/s/f.fbk"
                                                       << "serveur:/data/-x.fdb";
        // A name with neither a slash nor a leading dash is passed as it is. "famille" may be an
        // alias that the server knows, and a local folder in front would break it.
        QTest::newRow("an alias stays") << "f.fbk"
                                        << "famille"
                                        << "f.fbk"
                                        << "famille";
    }
    // The text form of the command is checked as well, so that it shows the same database name as
    // the one really passed.
    void namesAreNeverSwitches() {
        QFETCH(QString, backup);
        QFETCH(QString, database);
        QFETCH(QString, backupGiven);
        QFETCH(QString, databaseGiven);
        const QString current = QDir::currentPath();
        backupGiven.replace(QLatin1Char('@'), current);
        databaseGiven.replace(QLatin1Char('@'), current);
        const GbakCommand command =
            GbakRestoreCommand(QStringLiteral("gbak"), backup, database, QStringLiteral("SYSDBA"), QString());
        QCOMPARE(command.arguments, (QStringList{"-C", backupGiven, databaseGiven, "-USER", "SYSDBA", "-V"}));
        QVERIFY(command.commandLine.contains(QLatin1Char('"') + databaseGiven + QLatin1Char('"')));
    }

    void trimmedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        // Characters below the blank, such as 0x01 and 0x1f, are removed along with blanks and
        // line ends, but only at the two ends: the blank inside "/a b.fdb" stays.
        QTest::newRow("blanks and control characters")
            << QStringLiteral(" \t\r\n\x01/a b.fdb \x1f ") << "/a b.fdb";
        QTest::newRow("inner blanks kept") << "x  y"
                                           << "x  y";
        QTest::newRow("only blanks") << "   "
                                     << "";
        // QString::trimmed() would remove this character, so TrimmedText cannot simply be replaced
        // by it.
        QTest::newRow("a non-breaking space is not a blank")
            << QStringLiteral("\u00a0x") << QStringLiteral("\u00a0x");
    }
    void trimmedText() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimmedText(text), trimmed);
    }

    // The column "written" is added last, so it is also the last value of each row, after
    // "expected". Where the two are equal the new backup took the name; where they differ the old
    // state had to remain.
    void replacementTakesTheNameOnlyAfterSuccess_data() {
        QTest::addColumn<bool>("oldBackup");
        QTest::addColumn<bool>("toolSucceeds");
        QTest::addColumn<QByteArray>("expected"); // content under the backup's name; empty: no file

        QTest::addColumn<QByteArray>("written"); // what the tool writes

        // The content begins with the bytes of a real backup. Without them commit() refuses the
        // file, as the row with plain "nouvelle" shows.
        const QByteArray backup = backupStart + "nouvelle";
        QTest::newRow("success replaces the old backup") << true << true << backup << backup;
        QTest::newRow("success with no old backup") << false << true << backup << backup;
        QTest::newRow("failure keeps the old backup") << true << false << QByteArray("ancienne") << backup;
        QTest::newRow("failure with no old backup") << false << false << QByteArray() << backup;
        // A tool that says it succeeded while what it wrote is no backup (a database name cut
        // short leaves such a file) does not cost the old backup.
        QTest::newRow("no backup written keeps the old backup")
            << true << true << QByteArray("ancienne") << QByteArray("nouvelle");
        QTest::newRow("an empty file keeps the old backup")
            << true << true << QByteArray("ancienne") << QByteArray();
    }
    // Plays one whole replacement in a fresh folder: old backup or not, the tool's file, then
    // commit or discard. The inner block destroys the BackupReplacement before the folder is
    // checked, so anything it left behind would be found.
    void replacementTakesTheNameOnlyAfterSuccess() {
        QFETCH(bool, oldBackup);
        QFETCH(bool, toolSucceeds);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, written);

        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        if (oldBackup)
            writeFile(backup, "ancienne");
        {
            BackupReplacement replacement(backup);
            // The working file must have another name, or the tool would write over the old
            // backup, and must be in the same folder, so that taking the final name stays a rename
            // within one file system.
            QVERIFY(replacement.workingPath() != backup);
            QCOMPARE(QFileInfo(replacement.workingPath()).absolutePath(), dir.path());
            // Nothing may be there yet: the name is free for the tool to create its file.
            QVERIFY(!QFileInfo::exists(replacement.workingPath()));
            // The tool writes its file, and on failure deletes it half-way, as gbak does.
            writeFile(replacement.workingPath(), written);
            if (toolSucceeds) {
                // The tool reported success, yet commit() judges the file itself. With "ancienne"
                // expected and "nouvelle" written, the two differ and commit() must return false.
                QCOMPARE(replacement.commit(), expected == written);
            } else {
                // The working file is already gone when discard() is called, so discard() has to
                // accept a missing file.
                QFile::remove(replacement.workingPath());
                replacement.discard();
            }
        }
        QCOMPARE(readFile(backup), expected);
        // The list of files shows more than the content does: a forgotten working file would
        // appear here as a second name.
        QCOMPARE(filesIn(dir.path()), expected.isEmpty() ? QStringList() : QStringList{"famille.fbk"});
    }

    // Neither commit() nor discard() is called, as when an error leaves the scope early. The
    // destructor alone must remove the partial file and leave the old backup as it was.
    void failureThatLeftAPartialFile() {
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        writeFile(backup, "ancienne");
        {
            BackupReplacement replacement(backup);
            writeFile(replacement.workingPath(), "moit");
            // Dropped without commit: an error ended the operation.
        }
        QCOMPARE(readFile(backup), QByteArray("ancienne"));
        QCOMPARE(filesIn(dir.path()), QStringList{"famille.fbk"});
    }

    // The tool claims success but never made its file. commit() must fail instead of removing the
    // old backup for a replacement that does not exist.
    void nothingWrittenIsNoSuccess() {
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        writeFile(backup, "ancienne");
        BackupReplacement replacement(backup);
        QVERIFY(!replacement.commit());
        QCOMPARE(readFile(backup), QByteArray("ancienne"));
    }

    // A folder where the temporary file cannot be made: the tool must not be given the old
    // backup's name to write over.
    void noTemporaryFileMeansNoBackup_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("readOnlyFolder");
        // The file's name fits in a folder entry; the temporary file's longer name does not.
        QTest::newRow("a name too long for a temporary file") << QString(240, QLatin1Char('f')) << false;
        // Root writes anywhere: the row is left out where it could not fail.
        if (geteuid() != 0)
            QTest::newRow("a read-only folder") << QStringLiteral("famille.fbk") << true;
    }
    // The old backup is written while the folder still accepts files; only then is the right to
    // write taken away. Both possible() and commit() must say no, so that a caller who skips the
    // first question is still stopped by the second.
    void noTemporaryFileMeansNoBackup() {
        QFETCH(QString, fileName);
        QFETCH(bool, readOnlyFolder);
        QTemporaryDir dir;
        const QString backup = dir.filePath(fileName);
        writeFile(backup, "ancienne");
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            BackupReplacement replacement(backup);
            QVERIFY(!replacement.possible());
            QVERIFY(!replacement.commit());
        }
        // The right to write comes back before the end, because QTemporaryDir cannot delete the
        // file from a folder that is read-only.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(backup), QByteArray("ancienne"));
        QCOMPARE(filesIn(dir.path()), QStringList{fileName});
    }

    // With no folder to hold a working file, workingPath() is the backup's own name. There can be
    // no old backup to protect in a folder that does not exist.
    void backupOutsideAnExistingFolderIsWrittenDirectly() {
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("absent/famille.fbk"));
        BackupReplacement replacement(backup);
        QCOMPARE(replacement.workingPath(), backup);
    }

    // The partial file may be removed in one case only: it did not exist before and its name is a
    // path on this computer. Each of the other two rows breaks one of these conditions.
    void partialDatabaseIsRemoved_data() {
        QTest::addColumn<bool>("existedBefore");
        QTest::addColumn<bool>("onThisComputer");
        QTest::addColumn<bool>("remains");
        QTest::newRow("new local file") << false << true << false;
        QTest::newRow("existing file is never touched") << true << true << true;
        QTest::newRow("a name the server resolves") << false << false << true;
    }
    // The test stands in for a restore that fails half-way: the guard is built, "partielle" is
    // written, then the guard is asked to clean up.
    void partialDatabaseIsRemoved() {
        QFETCH(bool, existedBefore);
        QFETCH(bool, onThisComputer);
        QFETCH(bool, remains);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nouvelle.fdb"));
        if (existedBefore)
            writeFile(file, "base");
        // A relative name stands for one the server resolves; the restore would create it there.
        QDir::setCurrent(dir.path());
        // The guard has to be built before the file is written. Afterwards a new file and an
        // overwritten one look the same, and it could no longer tell which it may delete. The
        // current folder was set so that the relative name leads to this same file: a guard that
        // took it for a local one would delete it, and the row would fail.
        NewDatabaseGuard guard(onThisComputer ? file : QStringLiteral("nouvelle.fdb"));
        writeFile(file, "partielle");
        guard.discardPartialDatabase();
        QCOMPARE(QFileInfo::exists(file), remains);
    }
};

QTEST_GUILESS_MAIN(TestGbakParts)
#include "test_gbakparts.moc"
