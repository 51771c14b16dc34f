/*
 * Exercises the parts that support local Firebird databases: finding the in-process engine,
 * recognising and reading gbak backups, splitting SQL scripts, and moving a finished file to its
 * final name. Tables of rows feed the checks with several cases, and pure text functions are
 * called directly on literals. Tests that touch the disk build their files in a temporary folder
 * of their own, so no state passes from one test to another. The engine check goes further and
 * starts a helper program, because environment and program folder belong to a whole process.
 */
#include "localdb/backupheader.h"
#include "localdb/emptydbarchive.h"
#include "localdb/inprocessengine.h"
#include "localdb/restoretarget.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name without the suffix, which then runs once per
// row. Both names must therefore change together. Column names are matched as text by QFETCH, and
// their types must agree too.
class TestLocalDbParts : public QObject {
    Q_OBJECT

private slots:
    void localEngineInProviders_data();
    void localEngineInProviders();
    void embeddedLibraryOfOlderClients();

    void engineCheckAndConfigurationFolder_data();
    void engineCheckAndConfigurationFolder();

    void backupHeaderIsRecognised_data();
    void backupHeaderIsRecognised();

    void scriptIsSplitIntoStatements_data();
    void scriptIsSplitIntoStatements();

    void headerNamesTheDatabase_data();
    void headerNamesTheDatabase();
    void headerOfFilesThatAreNoBackup_data();
    void headerOfFilesThatAreNoBackup();

    void temporaryNameStaysInTheFolder();
    void putInPlaceReplacesTheTarget();
    void putInPlaceOfNothingNeverReplaces();
    void leftoversOfAKilledRunAreRemoved();
    void existingDatabaseRefusalIsRecognised_data();
    void existingDatabaseRefusalIsRecognised();
};

// The rows fix how a provider list is read: a comma with blanks or a semicolon separates names,
// case is ignored, and the whole name must match. Engine12x is refused although it begins with
// Engine12, and Engine11 is refused as too old. An empty list names no engine.
void TestLocalDbParts::localEngineInProviders_data() {
    QTest::addColumn<QString>("providers");
    QTest::addColumn<bool>("local");
    QTest::newRow("default") << QStringLiteral("Remote, Engine12, Loopback") << true;
    QTest::newRow("engine 13 alone") << QStringLiteral("Engine13") << true;
    QTest::newRow("engine 14, other case") << QStringLiteral("remote;engine14") << true;
    QTest::newRow("no local engine") << QStringLiteral("Remote, Loopback") << false;
    QTest::newRow("older engine") << QStringLiteral("Remote, Engine11") << false;
    QTest::newRow("a longer name") << QStringLiteral("Remote, Engine12x") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLocalDbParts::localEngineInProviders() {
    QFETCH(QString, providers);
    QFETCH(bool, local);
    QCOMPARE(inprocessengine::providersNameALocalEngine(providers), local);
}

// The full path uses backslashes, which Qt does not treat as separators on Linux, so the library
// name has to be found in a Windows path on either system. The bare upper-case name shows that
// case does not matter.
void TestLocalDbParts::embeddedLibraryOfOlderClients() {
    QVERIFY(inprocessengine::isEmbeddedLibrary(QStringLiteral("C:\\Programmes\\Gardebase\\fbembed.dll")));
    QVERIFY(inprocessengine::isEmbeddedLibrary(QStringLiteral("FBEMBED.DLL")));
    QVERIFY(!inprocessengine::isEmbeddedLibrary(QStringLiteral("fbclient.dll")));
}

void TestLocalDbParts::engineCheckAndConfigurationFolder_data() {
    QTest::addColumn<QString>("providers"); // empty: the machine's own configuration
    QTest::addColumn<bool>("confBesideProgram");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("machine configuration") << QString() << false << QString();
    QTest::newRow("providers without a local engine")
        << QStringLiteral("Remote, Loopback") << false
        << QStringLiteral("Firebird Embedded Server is required but is not installed");
    QTest::newRow("providers with the local engine") << QStringLiteral("Engine12") << false << QString();
    QTest::newRow("firebird.conf beside the program") << QString() << true << QString();
}

// Runs the helper program against a real database and compares the two lines it prints: the error
// text, empty when the engine is usable, then the configuration folder. A process per row is
// needed so that one row's FIREBIRD variable or program folder cannot influence the next.
void TestLocalDbParts::engineCheckAndConfigurationFolder() {
    QFETCH(QString, providers);
    QFETCH(bool, confBesideProgram);
    QFETCH(QString, expectedError);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("base.fdb"));
    // The fixture returns an empty string on success and otherwise the reason, which is shown as
    // the failure message.
    const QString created = fixtures::createLignoramaDatabase(database);
    QVERIFY2(created.isEmpty(), qPrintable(created));

    QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/localdb_attachprobe");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A FIREBIRD value inherited from the machine running the tests would reach the helper and
    // spoil the rows that expect an empty second line.
    environment.remove(QStringLiteral("FIREBIRD"));
    QString expectedFirebird;
    if (!providers.isEmpty()) {
        // A configuration root of its own: firebird.conf and the character sets.
        const QString root = dir.filePath(QStringLiteral("racine"));
        QVERIFY(QDir().mkpath(root));
        writeFile(root + QStringLiteral("/firebird.conf"), "Providers = " + providers.toUtf8() + "\n");
        // FIREBIRD moves the whole root, not just firebird.conf, so the installed intl folder must
        // be reachable from the new root as well.
        QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl"),
                    root + QStringLiteral("/intl"));
        environment.insert(QStringLiteral("FIREBIRD"), root);
        expectedFirebird = root;
    }
    // The helper is copied next to a firebird.conf because the folder that counts is that of the
    // running program. QFile::copy keeps the permissions, so the copy can still be executed. The
    // expected folder ends with a slash here, unlike the root set through the environment above.
    if (confBesideProgram) {
        const QString folder = dir.filePath(QStringLiteral("programme"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(probe, folder + QStringLiteral("/localdb_attachprobe")));
        writeFile(folder + QStringLiteral("/firebird.conf"), "# the program's own configuration\n");
        probe = folder + QStringLiteral("/localdb_attachprobe");
        expectedFirebird = folder + QLatin1Char('/');
    }

    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(probe, {database});
    // False also when the helper could not start, not only after 60 seconds without an end.
    QVERIFY(run.waitForFinished(60000));
    // Empty parts are kept by split, which matters here: two empty lines, "\n\n", give three empty
    // strings, so a run with no error and no folder still passes the size check. That check has to
    // precede the indexing below.
    const QStringList output = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY2(output.size() >= 2, qPrintable(output.join(QLatin1Char('|'))));
    QCOMPARE(output[0], expectedError);
    QCOMPARE(output[1], expectedFirebird);
}

void TestLocalDbParts::backupHeaderIsRecognised_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("backup");
    QTest::newRow("gbak backup") << QStringLiteral("backup") << true;
    QTest::newRow("database file") << QStringLiteral("database") << false;
    QTest::newRow("sql script") << QStringLiteral("script") << false;
    QTest::newRow("empty file") << QStringLiteral("empty") << false;
    QTest::newRow("missing file") << QStringLiteral("missing") << false;
}

// Builds the file that the row's kind asks for, then asks whether it is a gbak backup. The kind
// "missing" matches no branch, so the path is never created and the check meets an absent file
// rather than an empty one.
void TestLocalDbParts::backupHeaderIsRecognised() {
    QFETCH(QString, kind);
    QFETCH(bool, backup);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("base.fdb"));
    const QString file = dir.filePath(QStringLiteral("fichier"));
    // Both kinds need a real database first; one is then backed up by gbak, the other copied byte
    // for byte under a name without extension, so only the content can tell them apart.
    if (kind == QLatin1String("backup") || kind == QLatin1String("database")) {
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        if (kind == QLatin1String("backup"))
            QCOMPARE(fixtures::gbakBackup(database, file), QString());
        else
            QVERIFY(QFile::copy(database, file));
    } else if (kind == QLatin1String("script")) {
        writeFile(file, "create table T_VERSION_BASE (VER_VERSION integer);\n");
    } else if (kind == QLatin1String("empty")) {
        writeFile(file, QByteArray());
    }
    QCOMPARE(emptydbarchive::isGbakBackupFile(file), backup);
}

// Expected statements come without their terminator and without surrounding blanks or line breaks.
// In the plain row, the line break after the last semicolon must not produce an empty third
// statement.
void TestLocalDbParts::scriptIsSplitIntoStatements_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("plain") << QStringLiteral("create table A (I integer);\ninsert into A values (1);\n")
                           << QStringList{QStringLiteral("create table A (I integer)"),
                                          QStringLiteral("insert into A values (1)")};
    // Three semicolons, one statement: the first two stand inside quoted texts. The doubled quotes
    // are kept exactly as written, since the server has to read them again.
    QTest::newRow("terminator in a text")
        << QStringLiteral("insert into B values ('a;b', 'l''un; l''autre');")
        << QStringList{QStringLiteral("insert into B values ('a;b', 'l''un; l''autre')")};
    // The semicolons in the line comment and in the block comment must not cut anything, and the
    // closing comment must not become a statement of its own.
    QTest::newRow("comments") << QStringLiteral(
                                     "-- début; rien\n/* bloc; */create table C (I integer); -- fin\n")
                              << QStringList{QStringLiteral("create table C (I integer)")};
    // The first SET TERM is still ended by the semicolon and makes ^ the terminator, so "begin
    // exit; end" stays whole up to ^. The second is ended by ^ and restores the semicolon, which
    // then ends commit. Neither SET TERM appears in the result.
    QTest::newRow("set term and a procedure")
        << QStringLiteral("SET TERM ^ ;\ncreate procedure P as begin exit; end^\nSET TERM ; ^\ncommit;")
        << QStringList{QStringLiteral("create procedure P as begin exit; end"), QStringLiteral("commit")};
    // The first four lines are commands that do not go to the server as statements. "set
    // generator" also begins with set but is real SQL, so the first word alone cannot decide.
    QTest::newRow("isql commands left out")
        << QStringLiteral("SET SQL DIALECT 3;\nSET NAMES UTF8;\nCREATE DATABASE 'x.fdb';\nCONNECT 'x.fdb';\n"
                          "set generator G to 5;")
        << QStringList{QStringLiteral("set generator G to 5")};
    QTest::newRow("last statement without terminator")
        << QStringLiteral("create table D (I integer);\ncreate table E (I integer)")
        << QStringList{QStringLiteral("create table D (I integer)"),
                       QStringLiteral("create table E (I integer)")};
}

void TestLocalDbParts::scriptIsSplitIntoStatements() {
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(emptydbarchive::splitSqlScript(script), statements);
}

// Staying in the target's folder keeps the later move within one file system, where a rename
// suffices. The two names must differ even though no file was created between the calls, so
// uniqueness cannot rest on looking at what already exists.
void TestLocalDbParts::temporaryNameStaysInTheFolder() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Généalogie.fdb"));
    const QString first = restoretarget::temporaryNameBeside(target);
    const QString second = restoretarget::temporaryNameBeside(target);
    QVERIFY(first.startsWith(dir.path() + QStringLiteral("/.Généalogie.fdb.")));
    QVERIFY(!QFile::exists(first));
    QVERIFY(first != second);
}

// An empty result means success: the old content is gone and the temporary name no longer exists,
// as after a move.
void TestLocalDbParts::putInPlaceReplacesTheTarget() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("base.fdb"));
    const QString temporary = dir.filePath(QStringLiteral(".base.fdb.tmp"));
    writeFile(target, "ancienne");
    writeFile(temporary, "nouvelle");
    QCOMPARE(restoretarget::putInPlace(temporary, target), QString());
    QFile replaced(target);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QCOMPARE(replaced.readAll(), QByteArray("nouvelle"));
    QVERIFY(!QFile::exists(temporary));

    // The temporary file was used up by the first call and the folder x does not exist, so this
    // call must fail and return a message instead of an empty string.
    const QString problem = restoretarget::putInPlace(temporary, dir.filePath(QStringLiteral("x/y.fdb")));
    QVERIFY(problem.startsWith(QStringLiteral("Impossible de remplacer")));
}

void TestLocalDbParts::headerNamesTheDatabase_data() {
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << QStringLiteral("famille.fdb");
    QTest::newRow("accents and blanks") << QStringLiteral("Généalogie de Zoé.fdb");
}

// The header must give back the full path of the database that was backed up, not just its file
// name, and with accents and blanks intact.
void TestLocalDbParts::headerNamesTheDatabase() {
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString database = dir.filePath(fileName);
    QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
    const QString backup = dir.filePath(QStringLiteral("sauvegarde.fbk"));
    QCOMPARE(fixtures::gbakBackup(database, backup), QString());

    const auto header = backupheader::readBackupHeader(backup);
    // Must come before the dereferences below; QVERIFY leaves the test when the header is absent.
    QVERIFY(header.has_value());
    // Pinned to the format of the gbak in use: one that writes another format version makes this
    // line fail.
    QCOMPARE(header->formatVersion, 10u);
    QCOMPARE(header->databaseName, database);
}

void TestLocalDbParts::headerOfFilesThatAreNoBackup_data() {
    QTest::addColumn<QByteArray>("content"); // what replaces the real backup's bytes
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("la sauvegarde d'hier");
    // A marker, not content: the test creates a real database for this row.
    QTest::newRow("a database") << QByteArray("database");
    // The length is given explicitly because the literal starts with a zero byte; without it
    // QByteArray would stop there and the row would repeat the empty one.
    QTest::newRow("the first bytes only") << QByteArray("\x00\x02\x04\x0a\x00", 5);
    QTest::newRow("a format version of 0") << QByteArray("\x00\x02\x04\x00\x00\x00\x00\x00", 8);
}

// Reading must yield no value, rather than a partly filled header, for content that is foreign,
// cut short or has a format version of 0. A path that does not exist is tried with every row too.
void TestLocalDbParts::headerOfFilesThatAreNoBackup() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("x.fbk"));
    if (content == "database") {
        file = dir.filePath(QStringLiteral("x.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(file), QString());
    } else {
        writeFile(file, content);
    }
    QVERIFY(!backupheader::readBackupHeader(file).has_value());
    QVERIFY(!backupheader::readBackupHeader(dir.filePath(QStringLiteral("absent.fbk"))).has_value());
}

// The counterpart of putInPlace for a target that must not exist yet. A refusal returns the
// "database exists" message and leaves both files untouched, so the restored data is not lost. The
// second half relies on this: once the target is removed, the same temporary file can be moved.
void TestLocalDbParts::putInPlaceOfNothingNeverReplaces() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("base.fdb"));
    const QString temporary = dir.filePath(QStringLiteral(".base.fdb.tmp"));
    writeFile(target, "existante");
    writeFile(temporary, "restauree");
    QCOMPARE(restoretarget::putInPlaceOfNothing(temporary, target),
             restoretarget::databaseExistsMessage(target));
    QCOMPARE(readFile(target), QByteArray("existante"));
    QCOMPARE(readFile(temporary), QByteArray("restauree"));

    QVERIFY(QFile::remove(target));
    QCOMPARE(restoretarget::putInPlaceOfNothing(temporary, target), QString());
    QCOMPARE(readFile(target), QByteArray("restauree"));
    QVERIFY(!QFile::exists(temporary));
}

// Cleaning up must remove the program's own temporary files for this target and nothing else. The
// target's name contains brackets and a dot on purpose: taken as pattern characters they would
// match wrongly, as the xfbk name below would show.
void TestLocalDbParts::leftoversOfAKilledRunAreRemoved() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Généalogie (2).fbk"));
    writeFile(target, "sauvegarde");
    // One name comes from temporaryNameBeside itself, so that creating and recognising names
    // cannot drift apart. The other is the upper limit: read in base 36, 1z141z3 is 4294967295,
    // the largest unsigned 32-bit number, and has seven digits.
    const QStringList ours = {
        QFileInfo(restoretarget::temporaryNameBeside(target)).fileName(),
        QStringLiteral(".Généalogie (2).fbk.en-cours-1z141z3"),
    };
    const QStringList others = {
        QStringLiteral("Généalogie (2).fbk"),
        QStringLiteral(".Généalogie (2).fbk.en-cours-"),         // no number
        QStringLiteral(".Généalogie (2).fbk.en-cours-ABC"),      // not the program's spelling
        QStringLiteral(".Généalogie (2).fbk.en-cours-12345678"), // longer than a 32-bit number
        QStringLiteral(".Généalogie (2).fbk.en-cours-abc.fdb"),  // more after the number
        QStringLiteral(".Généalogie (2)xfbk.en-cours-abc"),      // another file's
        QStringLiteral(".autre.fbk.en-cours-abc"),               // another file's
        QStringLiteral("Généalogie (2).fbk.en-cours-abc"),       // not hidden
    };
    // The target is among the others, so its content is overwritten here; only its survival is
    // checked.
    for (const QString& name : ours + others)
        writeFile(dir.filePath(name), "x");
    // Seven lower-case letters have the spelling and length of a number, yet this entry must stay
    // because it is a folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".Généalogie (2).fbk.en-cours-dossier")));

    restoretarget::removeLeftoversBeside(target);

    QStringList expected = others;
    expected.removeDuplicates();
    std::sort(expected.begin(), expected.end());
    // The comparison needs a listing that includes hidden files and leaves out folders. Both lists
    // are sorted because only the set of names matters, not the order of the listing.
    QStringList remaining = filesIn(dir.path());
    std::sort(remaining.begin(), remaining.end());
    QCOMPARE(remaining, expected);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral(".Généalogie (2).fbk.en-cours-dossier"))).isDir());
}

// The refusal must be found both as one line among several from gbak and inside a single string
// with a line break, as the service reports it. The closing line about exiting also follows other
// errors, so it proves nothing.
void TestLocalDbParts::existingDatabaseRefusalIsRecognised_data() {
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<bool>("refusal");
    QTest::newRow("gbak") << QStringList{QStringLiteral("gbak:opened file /tmp/f.fbk"),
                                         QStringLiteral("gbak: ERROR:database /data/f.fdb already exists.  "
                                                        "To replace it, use the -REP switch"),
                                         QStringLiteral("gbak:Exiting before completion due to errors")}
                          << true;
    QTest::newRow("the service's error")
        << QStringList{QStringLiteral("database /data/f.fdb already exists.  To replace it, use the -REP "
                                      "switch\n-Exiting before completion due to errors")}
        << true;
    QTest::newRow("another error")
        << QStringList{QStringLiteral("gbak: ERROR:expected backup description record"),
                       QStringLiteral("gbak:Exiting before completion due to errors")}
        << false;
    // The words "already exists" are not enough: here they stand where gbak prints a table's name.
    QTest::newRow("a name that says it")
        << QStringList{QStringLiteral("gbak:    restoring table already exists")} << false;
    QTest::newRow("nothing") << QStringList() << false;
}

void TestLocalDbParts::existingDatabaseRefusalIsRecognised() {
    QFETCH(QStringList, output);
    QFETCH(bool, refusal);
    QCOMPARE(restoretarget::isDatabaseExistsRefusal(output), refusal);
}

// Creates a QCoreApplication without a graphical interface, which applicationDirPath needs to
// locate the helper program. The moc output is included after it because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocalDbParts)
#include "test_localdb_parts.moc"
