#include "ops/localdb/emptydbarchive.h"
#include "ops/localdb/inprocessengine.h"
#include "ops/localdb/restoretarget.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::writeFile;

} // namespace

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

    void temporaryNameStaysInTheFolder();
    void putInPlaceReplacesTheTarget();
};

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

void TestLocalDbParts::engineCheckAndConfigurationFolder() {
    QFETCH(QString, providers);
    QFETCH(bool, confBesideProgram);
    QFETCH(QString, expectedError);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("base.fdb"));
    const QString created = fixtures::createLignoramaDatabase(database);
    QVERIFY2(created.isEmpty(), qPrintable(created));

    QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/localdb_attachprobe");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    QString expectedFirebird;
    if (!providers.isEmpty()) {
        // A configuration root of its own: firebird.conf and the character sets.
        const QString root = dir.filePath(QStringLiteral("racine"));
        QVERIFY(QDir().mkpath(root));
        writeFile(root + QStringLiteral("/firebird.conf"), "Providers = " + providers.toUtf8() + "\n");
        QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl"),
                    root + QStringLiteral("/intl"));
        environment.insert(QStringLiteral("FIREBIRD"), root);
        expectedFirebird = root;
    }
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
    QVERIFY(run.waitForFinished(60000));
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

void TestLocalDbParts::backupHeaderIsRecognised() {
    QFETCH(QString, kind);
    QFETCH(bool, backup);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("base.fdb"));
    const QString file = dir.filePath(QStringLiteral("fichier"));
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

void TestLocalDbParts::scriptIsSplitIntoStatements_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("plain") << QStringLiteral("create table A (I integer);\ninsert into A values (1);\n")
                           << QStringList{QStringLiteral("create table A (I integer)"),
                                          QStringLiteral("insert into A values (1)")};
    QTest::newRow("terminator in a text")
        << QStringLiteral("insert into B values ('a;b', 'l''un; l''autre');")
        << QStringList{QStringLiteral("insert into B values ('a;b', 'l''un; l''autre')")};
    QTest::newRow("comments") << QStringLiteral(
                                     "-- début; rien\n/* bloc; */create table C (I integer); -- fin\n")
                              << QStringList{QStringLiteral("create table C (I integer)")};
    QTest::newRow("set term and a procedure")
        << QStringLiteral("SET TERM ^ ;\ncreate procedure P as begin exit; end^\nSET TERM ; ^\ncommit;")
        << QStringList{QStringLiteral("create procedure P as begin exit; end"), QStringLiteral("commit")};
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

void TestLocalDbParts::temporaryNameStaysInTheFolder() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Généalogie.fdb"));
    const QString first = restoretarget::temporaryNameBeside(target);
    const QString second = restoretarget::temporaryNameBeside(target);
    QVERIFY(first.startsWith(dir.path() + QStringLiteral("/.Généalogie.fdb.")));
    QVERIFY(!QFile::exists(first));
    QVERIFY(first != second);
}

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

    const QString problem = restoretarget::putInPlace(temporary, dir.filePath(QStringLiteral("x/y.fdb")));
    QVERIFY(problem.startsWith(QStringLiteral("Impossible de remplacer")));
}

QTEST_GUILESS_MAIN(TestLocalDbParts)
#include "test_localdb_parts.moc"
