/*
 * Drives the database layer against a real Firebird engine: choice of the client library,
 * attachments, parameters, statements, transactions and the errors they raise. initTestCase builds
 * one database that the in-process slots share, while the slots about server parameters and
 * passwords build their own on the loopback server. The usual path is name and Params, Open(),
 * StartTransaction(), then a TIBSQL statement; running a statement before the first steps are done
 * must raise EIBClientError. Slots that insert rows in the shared database delete them or let them
 * be rolled back.
 */
#include "driver/clientlibraryname.h"
#include "driver/fbclient.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "driver/standardinput.h"
#include "tests/support/fbfixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Firebird's number for a failed file access, expected when the database file does not exist.
constexpr qint64 iscIoError = 335544344;
// Firebird's number for a refused login, expected with the wrong password.
constexpr qint64 iscLogin = 335544472;

// The loopback server's name for a database file, "localhost/<port>:/path".
QString onServer(const QString& path) {
    // An empty server name would leave only ":/path", so the slots check testServer() before
    // calling this.
    return fixtures::testServer() + QLatin1Char(':') + path;
}

} // namespace

class TestDriver : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this first, then the slots in the order of their declaration. A _data slot is not
    // a test by itself: it feeds the slot of the same name.
    void initTestCase();

    void clientLibraryNameIsTheBareDefaultName();
    void libraryBesideTheProgramWins();

    void openAndCloseInProcess();
    void closeWithoutAttachmentDoesNothing();
    void missingDatabaseRaisesUnlessCreated();
    void beforeConnectRunsFirstAndMayChangeTheAttachment();
    void unknownParameterIsAClientError();

    void parametersReachTheServer_data();
    void parametersReachTheServer();
    void wrongPasswordGivesTheServersText();

    void checkStatementsOfTheOpeningRoutine();
    void charColumnKeepsItsPadding_data();
    void charColumnKeepsItsPadding();
    void rowsAreReadInOrder();
    void statementErrorsAreServerErrors();

    void transactionCommitAndRollback();
    void makeActiveStartsOnlyWhenNoneIsStarted();
    void closeEndsAStartedTransaction();

    void standardInputBecomesTheNullDevice();

private:
    // The folder and the databases left in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the shared database, set by initTestCase; other slots attach to it in-process.
    QString m_database;
};

void TestDriver::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("famille.fdb"));
    // The returned text is empty on success and otherwise serves as the failure message.
    const QString created = fixtures::createLignoramaDatabase(m_database);
    QVERIFY2(created.isEmpty(), qPrintable(created));
    // Both values are shorter than their columns, so the blanks added by the server can be seen.
    // One column names UTF8 as its character set and the other names none, which
    // charColumnKeepsItsPadding compares.
    fixtures::runIsql(m_database,
                      QStringLiteral("create table CODES (CODE char(10), LIBELLE char(4) character set "
                                     "UTF8);\ninsert into CODES values ('abc', 'éa');\ncommit;\n"));
}

void TestDriver::clientLibraryNameIsTheBareDefaultName() {
    QCOMPARE(ClientLibraryName(), QStringLiteral("libfbclient.so.2"));
    SetClientLibraryNameQuery(ClientLibraryName);
    QCOMPARE(fbclient::libraryFileToLoad(), QStringLiteral("libfbclient.so.2"));
    // A different name shows that libraryFileToLoad() asks the query that is set, not a fixed
    // default.
    SetClientLibraryNameQuery([] { return QStringLiteral("libautre.so"); });
    QCOMPARE(fbclient::libraryFileToLoad(), QStringLiteral("libautre.so"));
    // The replacement would otherwise stay in force after this slot, and libraryFileToLoad() would
    // go on giving libautre.so.
    SetClientLibraryNameQuery(ClientLibraryName);
}

// The search depends on where the running program lies, so a copy of the probe runs as a separate
// process in an empty folder, where files can be added one by one.
void TestDriver::libraryBesideTheProgramWins() {
    QTemporaryDir folder;
    const QString probe = folder.filePath(QStringLiteral("driver_libprobe"));
    // QFile::copy also copies the permissions, so the copy can be executed.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/driver_libprobe"), probe));

    QProcess run;
    run.start(probe, {});
    QVERIFY(run.waitForFinished(30000));
    // With no library beside the program the bare name is given, which leaves the search to the
    // system's loader.
    QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()).trimmed(), QStringLiteral("libfbclient.so.2"));

    // The files stay from one turn to the next. First libfbembed.so is alone and is chosen; then
    // both exist and libfbclient.so.2 must win. The reverse order would fail on the second turn.
    // Empty files are enough because the probe prints the choice and does nothing else with it.
    for (const QString& name : {QStringLiteral("libfbembed.so"), QStringLiteral("libfbclient.so.2")}) {
        QFile library(folder.filePath(name));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.close();
        run.start(probe, {});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()).trimmed(), library.fileName());
    }
}

void TestDriver::openAndCloseInProcess() {
    TIBDatabase database;
    database.setDatabaseName(m_database);
    // No password is given: an in-process attachment does not ask for one, unlike the loopback
    // server.
    database.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("lc_ctype=utf8");
    QVERIFY(!database.Connected());
    database.Open();
    QVERIFY(database.Connected());
    database.Open(); // already attached: nothing happens
    QVERIFY(database.Connected());
    database.Close();
    QVERIFY(!database.Connected());
}

void TestDriver::closeWithoutAttachmentDoesNothing() {
    TIBDatabase database;
    int disconnects = 0;
    connect(&database, &TIBDatabase::beforeDisconnect, this, [&disconnects] { ++disconnects; });
    database.Close();
    QVERIFY(!database.Connected());
    // The signal must not be sent when there is nothing to disconnect, so handlers connected to it
    // can count on a real attachment.
    QCOMPARE(disconnects, 0);
}

void TestDriver::missingDatabaseRaisesUnlessCreated() {
    const QString missing = m_dir.filePath(QStringLiteral("absente.fdb"));
    TIBDatabase database;
    database.setDatabaseName(missing);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    try {
        database.Open();
        QFAIL("opening a missing database succeeded");
    } catch (const EIBInterBaseError& error) {
        QVERIFY(error.HasErrorCode(iscIoError));
        QVERIFY2(error.Message().contains(missing), qPrintable(error.Message()));
    }
    // The failed opening must not leave a file behind. The second half also relies on this, since
    // creation is tried only for a database that does not exist.
    QVERIFY(!QFile::exists(missing));

    int created = 0;
    // The handler has to run once the new database is attached. QVERIFY inside a lambda leaves
    // only the lambda, so a failure there also keeps the count at 0.
    database.OnCreateDatabase = [&created](TIBDatabase& db) {
        QVERIFY(db.Connected());
        ++created;
    };
    database.setCreateIfNotExists(true);
    database.Open();
    QVERIFY(database.Connected());
    QCOMPARE(created, 1);
    QVERIFY(QFile::exists(missing));
    // Dropping both detaches and deletes the file, so no Close() follows.
    database.DropDatabase();
    QVERIFY(!database.Connected());
    QVERIFY(!QFile::exists(missing));
}

void TestDriver::beforeConnectRunsFirstAndMayChangeTheAttachment() {
    TIBDatabase database;
    // This path cannot be opened, so Open() succeeds only if it reads the name and the parameters
    // after BeforeConnect has changed them.
    database.setDatabaseName(QStringLiteral("/nulle/part.fdb"));
    database.BeforeConnect = [this](TIBDatabase& db) {
        QVERIFY(!db.Connected());
        db.setDatabaseName(m_database);
        // Assigning replaces the whole list, where << would add to the entries already there.
        db.Params() = QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=x")};
    };
    database.Open();
    QVERIFY(database.Connected());
    QCOMPARE(database.databaseName(), m_database);

    database.Close();
    // An exception thrown by the handler must stop the opening and reach the caller with its type
    // unchanged.
    database.BeforeConnect = [](TIBDatabase&) { throw EIBClientError(QStringLiteral("refusé")); };
    QVERIFY_THROWS_EXCEPTION(EIBClientError, database.Open());
    QVERIFY(!database.Connected());
}

void TestDriver::unknownParameterIsAClientError() {
    TIBDatabase database;
    database.setDatabaseName(m_database);
    // The name "couleur" means nothing to the driver, which has to refuse it itself: the error is
    // EIBClientError, not one from the server, and its text must name the parameter.
    database.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("couleur=bleu");
    try {
        database.Open();
        QFAIL("an unknown parameter was accepted");
    } catch (const EIBClientError& error) {
        QVERIFY(error.Message().contains(QStringLiteral("couleur")));
    }
    QVERIFY(!database.Connected());
}

void TestDriver::parametersReachTheServer_data() {
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    // The server checks passwords, so each row carries this entry along with the user name.
    const QString password = QStringLiteral("password=") + fixtures::testServerPassword();
    QTest::newRow("user") << QStringList{QStringLiteral("user_name=SYSDBA"), password}
                          << QStringLiteral("select current_user from rdb$database")
                          << QStringLiteral("SYSDBA");
    // mon$attachments shows what the server recorded for this connection. Firebird numbers UTF8 as
    // 4 and NONE as 0, so the next row proves that no character set is sent unless one is given.
    QTest::newRow("character set utf8")
        << QStringList{QStringLiteral("user_name=SYSDBA"), password, QStringLiteral("lc_ctype=utf8")}
        << QStringLiteral("select mon$character_set_id from mon$attachments where mon$attachment_id = "
                          "current_connection")
        << QStringLiteral("4");
    QTest::newRow("no character set")
        << QStringList{QStringLiteral("user_name=SYSDBA"), password}
        << QStringLiteral("select mon$character_set_id from mon$attachments where mon$attachment_id = "
                          "current_connection")
        << QStringLiteral("0");
    // The role exists because parametersReachTheServer() creates and grants it before it opens the
    // database.
    QTest::newRow("role") << QStringList{QStringLiteral("user_name=SYSDBA"), password,
                                         QStringLiteral("sql_role_name=ARCHIVISTE")}
                          << QStringLiteral("select current_role from rdb$database")
                          << QStringLiteral("ARCHIVISTE");
    // The isc_dpb_ prefix is optional: both spellings have to lead to the same attachment.
    QTest::newRow("prefixed names") << QStringList{QStringLiteral("isc_dpb_user_name=SYSDBA"),
                                                   QStringLiteral("isc_dpb_") + password}
                                    << QStringLiteral("select current_user from rdb$database")
                                    << QStringLiteral("SYSDBA");
}

void TestDriver::parametersReachTheServer() {
    QFETCH(QStringList, params);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // A server that is not configured fails the slot instead of skipping it, so a run cannot
    // succeed without these checks.
    if (fixtures::testServer().isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: the loopback server is needed");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serveur.fdb"));
    const QString created =
        fixtures::createLignoramaDatabase(onServer(path), true, fixtures::testServerPassword());
    QVERIFY2(created.isEmpty(), qPrintable(created));
    // The role must be committed before the driver attaches, because sql_role_name is applied at
    // the time of the connection.
    fixtures::runIsql(onServer(path),
                      QStringLiteral("create role ARCHIVISTE;\ngrant ARCHIVISTE to SYSDBA;\ncommit;\n"),
                      fixtures::testServerPassword());

    TIBDatabase database;
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&database);
    database.setDatabaseName(onServer(path));
    database.Params() = params;
    database.Open();
    transaction.StartTransaction();
    TIBSQL query(&database, &transaction);
    query.setSQL(sql);
    query.ExecQuery();
    QVERIFY(!query.Eof());
    // Trimming leaves blank padding out of this comparison; charColumnKeepsItsPadding checks it on
    // its own.
    QCOMPARE(query.FieldAsString(0).trimmed(), expected);
    // Closed from the inside out: the statement, its transaction, then the attachment.
    query.Close();
    transaction.Rollback();
    database.Close();
}

void TestDriver::wrongPasswordGivesTheServersText() {
    if (fixtures::testServer().isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: the loopback server is needed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serveur.fdb"));
    const QString created =
        fixtures::createLignoramaDatabase(onServer(path), true, fixtures::testServerPassword());
    QVERIFY2(created.isEmpty(), qPrintable(created));

    TIBDatabase database;
    database.setDatabaseName(onServer(path));
    database.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=mauvais");
    try {
        database.Open();
        QFAIL("a wrong password was accepted");
    } catch (const EIBInterBaseError& error) {
        // The error is checked by its Firebird code, its SQL code and its text. The text must
        // start with the server's sentence, so nothing may be put in front of it.
        QVERIFY(error.HasErrorCode(iscLogin));
        QCOMPARE(error.SQLCode(), -902);
        QVERIFY2(error.Message().startsWith(QStringLiteral("Your user name and password are not defined")),
                 qPrintable(error.Message()));
    }
    QVERIFY(!database.Connected());
}

void TestDriver::checkStatementsOfTheOpeningRoutine() {
    TIBDatabase database;
    TIBTransaction transaction;
    // With rec_version, a read takes the last committed version of a row even when another
    // transaction is changing it; nowait reports a conflict at once instead of waiting.
    transaction.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                         << QStringLiteral("nowait");
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    database.Open();
    transaction.setDefaultDatabase(&database);
    transaction.StartTransaction();

    TIBSQL check(&database, &transaction);
    check.setParamCheck(false);
    check.setSQL(QStringLiteral("select first(1) * from T_VERSION_BASE"));
    check.ExecQuery();
    QVERIFY(!check.Eof());
    // Field 0 of a select * is the first column of the table, so this depends on the column order
    // of T_VERSION_BASE.
    QCOMPARE(check.FieldAsString(0), QStringLiteral("2024"));
    check.Close();

    check.setSQL(QStringLiteral("select first(1) * from T_ABSENTE"));
    try {
        check.ExecQuery();
        QFAIL("a missing table was read");
    } catch (const EIBInterBaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("T_ABSENTE")), qPrintable(error.Message()));
    }
    // The failed statement must have left the transaction started, since Rollback() raises
    // EIBClientError when there is none.
    transaction.Rollback();
    database.Close();

    // The rights statement, as a user to whom SYSDBA granted something. In-process
    // any user name is accepted.
    fixtures::runIsql(m_database, QStringLiteral("grant select on INDIVIDU to LECTEUR;\ncommit;\n"));
    // Params are applied by Open(), so the user can change here only because the SYSDBA attachment
    // was closed first.
    database.Params() = QStringList{QStringLiteral("user_name=LECTEUR"), QStringLiteral("lc_ctype=utf8")};
    database.Open();
    transaction.StartTransaction();
    // The row found is the grant made just above. SQL ignores trailing blanks in a comparison, so
    // a padded rdb$user still equals current_user.
    check.setSQL(
        QStringLiteral("select first(1) rdb$grantor from rdb$user_privileges where rdb$user=current_user"));
    check.ExecQuery();
    QVERIFY(!check.Eof());
    // rdb$grantor is CHAR(31): the server pads the name with blanks to that width.
    QCOMPARE(check.FieldAsString(0), QStringLiteral("SYSDBA").leftJustified(31, QLatin1Char(' ')));
    check.Close();
    // The transaction is still started at this point; Close() ends it, as
    // closeEndsAStartedTransaction checks.
    database.Close();
}

void TestDriver::charColumnKeepsItsPadding_data() {
    QTest::addColumn<QString>("connectionCharset");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    // The 3 letters are followed by 7 blanks to fill char(10).
    QTest::newRow("single byte, no charset")
        << QString() << QStringLiteral("CODE") << QStringLiteral("abc       ");
    QTest::newRow("single byte, utf8")
        << QStringLiteral("utf8") << QStringLiteral("CODE") << QStringLiteral("abc       ");
    // The width counts characters, not bytes: "éa" is 2 characters in 3 bytes and gets 2 blanks to
    // fill char(4). The server reserves up to 4 bytes for each UTF8 character, so counting bytes
    // would leave too many blanks.
    QTest::newRow("utf8 column, utf8")
        << QStringLiteral("utf8") << QStringLiteral("LIBELLE") << QStringLiteral("éa  ");
}

void TestDriver::charColumnKeepsItsPadding() {
    QFETCH(QString, connectionCharset);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    TIBDatabase database;
    TIBTransaction transaction;
    // Linked from the database's side, so a TIBSQL built with the database alone finds its
    // transaction. Other slots link from the transaction with setDefaultDatabase.
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    // An empty charset means that no lc_ctype entry is sent at all, which differs from sending an
    // empty one.
    if (!connectionCharset.isEmpty())
        database.Params() << QStringLiteral("lc_ctype=") + connectionCharset;
    database.Open();
    transaction.StartTransaction();
    TIBSQL query(&database);
    query.setSQL(QStringLiteral("select %1 from CODES").arg(column));
    query.ExecQuery();
    // Nothing is closed by hand: the locals are destroyed in reverse order, the query first, then
    // the transaction, then the database.
    QCOMPARE(query.FieldAsString(0), expected);
}

void TestDriver::rowsAreReadInOrder() {
    TIBDatabase database;
    TIBTransaction transaction;
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("lc_ctype=utf8");
    database.Open();
    transaction.StartTransaction();
    TIBSQL query(&database);
    // The cast gives a NULL third column in each row, so FieldIsNull can be checked all along the
    // loop.
    query.setSQL(QStringLiteral(
        "select PRENOM, CLE_FICHE, cast(null as varchar(5)) from INDIVIDU order by CLE_FICHE"));
    query.ExecQuery();
    QStringList names;
    // ExecQuery() already stands on the first row, so the loop reads a row before its first
    // Next().
    for (; !query.Eof(); query.Next()) {
        names << query.FieldAsString(0);
        QVERIFY(query.FieldIsNull(2));
    }
    QCOMPARE(names, (QStringList{QStringLiteral("Jean"), QStringLiteral("Amélie"), QStringLiteral("Émile")}));
    // Past the last row Next() gives false instead of raising, while reading a field there is an
    // error.
    QVERIFY(!query.Next());
    QVERIFY_THROWS_EXCEPTION(EIBClientError, query.FieldAsString(0));
}

// Goes through the states in order. Without an attachment, then without a transaction, the driver
// refuses by itself with EIBClientError; only the faulty SQL reaches the server and comes back as
// EIBInterBaseError.
void TestDriver::statementErrorsAreServerErrors() {
    TIBDatabase database;
    TIBTransaction transaction;
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    transaction.setDefaultDatabase(&database);
    TIBSQL query(&database, &transaction);
    query.setSQL(QStringLiteral("select 1 from rdb$database"));
    QVERIFY_THROWS_EXCEPTION(EIBClientError, query.ExecQuery()); // not attached
    database.Open();
    QVERIFY_THROWS_EXCEPTION(EIBClientError, query.ExecQuery()); // no transaction
    transaction.StartTransaction();
    query.setSQL(QStringLiteral("selec 1"));
    QVERIFY_THROWS_EXCEPTION(EIBInterBaseError, query.ExecQuery());
}

void TestDriver::transactionCommitAndRollback() {
    TIBDatabase database;
    TIBTransaction transaction;
    transaction.Params() << QStringLiteral("read_committed") << QStringLiteral("rec_version")
                         << QStringLiteral("nowait");
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    database.Open();

    TIBSQL statement(&database);
    // One statement object serves for all the SQL, across several transactions.
    auto run = [&statement](const QString& sql) {
        statement.setSQL(sql);
        statement.ExecQuery();
    };
    transaction.StartTransaction();
    QVERIFY(transaction.InTransaction());
    run(QStringLiteral("insert into INDIVIDU (CLE_FICHE, NOM) values (100, 'Gardé')"));
    transaction.Commit();
    QVERIFY(!transaction.InTransaction());

    transaction.StartTransaction();
    run(QStringLiteral("insert into INDIVIDU (CLE_FICHE, NOM) values (101, 'Annulé')"));
    transaction.Rollback();
    QVERIFY(!transaction.InTransaction());
    // The transaction has just ended, so a second Rollback() is refused rather than ignored.
    QVERIFY_THROWS_EXCEPTION(EIBClientError, transaction.Rollback());

    transaction.StartTransaction();
    run(QStringLiteral("select count(*) from INDIVIDU where CLE_FICHE in (100, 101)"));
    // Row 100 was committed and row 101 rolled back, so one of the two keys is found.
    QCOMPARE(statement.FieldAsString(0), QStringLiteral("1"));
    // Takes the committed row out again, so that the shared database keeps the rows it started
    // with. The select before it was not closed: run() has to work over an open cursor.
    run(QStringLiteral("delete from INDIVIDU where CLE_FICHE = 100"));
    transaction.Commit();
}

void TestDriver::makeActiveStartsOnlyWhenNoneIsStarted() {
    TIBDatabase database;
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&database);
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    QVERIFY_THROWS_EXCEPTION(EIBClientError, transaction.MakeActive()); // not attached
    database.Open();
    transaction.MakeActive();
    QVERIFY(transaction.InTransaction());
    // A second MakeActive() is accepted and leaves the transaction started, where
    // StartTransaction() refuses one that is already started.
    transaction.MakeActive();
    QVERIFY(transaction.InTransaction());
    QVERIFY_THROWS_EXCEPTION(EIBClientError, transaction.StartTransaction());
}

void TestDriver::closeEndsAStartedTransaction() {
    TIBDatabase database;
    TIBTransaction transaction;
    database.setDefaultTransaction(&transaction);
    database.setDatabaseName(m_database);
    database.Params() << QStringLiteral("user_name=SYSDBA");
    database.Open();
    transaction.StartTransaction();
    TIBSQL statement(&database);
    // This row is never committed: it tells at the end whether Close() rolled back or committed.
    statement.setSQL(QStringLiteral("insert into INDIVIDU (CLE_FICHE, NOM) values (102, 'Perdu')"));
    statement.ExecQuery();
    statement.setSQL(QStringLiteral("select NOM from INDIVIDU"));
    statement.ExecQuery(); // an open cursor too
    // Neither the cursor nor the transaction can outlive the attachment, so Close() has to end
    // both without a prior call from the user.
    database.Close();
    QVERIFY(!database.Connected());
    QVERIFY(!transaction.InTransaction());
    // On a TIBSQL, Open() tells whether the statement is open; on a TIBDatabase the same name
    // attaches.
    QVERIFY(!statement.Open());
    // Read back through the fixture after the driver has detached: a count of 0 shows that the
    // pending insert was rolled back.
    QCOMPARE(fixtures::queryFirstValue(m_database,
                                       QStringLiteral("select count(*) from INDIVIDU where CLE_FICHE = 102")),
             QStringLiteral("0"));
}

void TestDriver::standardInputBecomesTheNullDevice() {
    // This changes descriptor 0 for the whole test process, not just for this slot.
    QVERIFY(EnsureStandardInputIsNull());
    struct stat input {};
    struct stat nullDevice {};
    QCOMPARE(::fstat(0, &input), 0);
    QCOMPARE(::stat("/dev/null", &nullDevice), 0);
    // st_rdev identifies the device behind a special file, so equal values mean that descriptor 0
    // is the null device, whatever path was used to open it.
    QCOMPARE(input.st_rdev, nullDevice.st_rdev);
    // st_rdev has a meaning only for device files, so the file type is checked too.
    QVERIFY(S_ISCHR(input.st_mode));
}

// No window is used, but QProcess and applicationDirPath() need the QCoreApplication that this
// macro creates.
QTEST_GUILESS_MAIN(TestDriver)
#include "test_driver.moc"
