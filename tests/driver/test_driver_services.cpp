/*
 * Runs Firebird backups and restores through the services, in-process and through a loopback
 * server, and checks how a database name splits into service manager and path. The service manager
 * and parameters are set before Attach; then each job is started and its lines are read to the end
 * before the next one begins on the same attachment. Failures surface as EIBInterBaseError, whose
 * message is matched against an expected fragment. The "way" column picks the prefix of the
 * database names, and the server cases fail when no test server is configured.
 */
#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "driver/standardinput.h"
#include "tests/support/fbfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the started service to its end; the lines it printed.
QStringList drain(TIBServices& services) {
    QStringList lines;
    QString line;
    // An exception from nextLine passes straight through and the lines gathered so far are lost;
    // runToEnd below relies on this to see errors raised while a job is running.
    while (services.nextLine(line))
        lines << line;
    return lines;
}

// Where the database files live and how the services name them: in-process, or
// through the loopback server ("localhost/<port>:/path").
QString prefixFor(const QString& way) {
    // With a server "localhost/3061", "/tmp/a.fdb" becomes "localhost/3061:/tmp/a.fdb"; in-process
    // the prefix is empty and the name stays a plain path.
    return way == QLatin1String("server") ? fixtures::testServer() + QLatin1Char(':') : QString();
}

} // namespace

class TestDriverServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void serviceLocation_data();
    void serviceLocation();

    void backupThenRestoreStreamTheirLines_data();
    void backupThenRestoreStreamTheirLines();

    void serviceErrorsAreRaised_data();
    void serviceErrorsAreRaised();

    void wrongPasswordIsRefusedAtAttach();

private:
    // Shared by both rows of the backup test, and removed with its files when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void TestDriverServices::initTestCase() {
    // A failure in this function makes Qt Test skip the test functions that follow.
    QVERIFY(EnsureStandardInputIsNull());
    QVERIFY(m_dir.isValid());
}

void TestDriverServices::serviceLocation_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serviceManager");
    QTest::addColumn<QString>("path");
    QTest::newRow("local file") << QStringLiteral("/home/u/Famille.fdb") << QStringLiteral("service_mgr")
                                << QStringLiteral("/home/u/Famille.fdb");
    // The blanks must survive: the name is handed on untrimmed.
    QTest::newRow("local file with blanks")
        << QStringLiteral(" /home/u/Famille.fdb ") << QStringLiteral("service_mgr")
        << QStringLiteral(" /home/u/Famille.fdb ");
    QTest::newRow("alias") << QStringLiteral("famille") << QStringLiteral("service_mgr")
                           << QStringLiteral("famille");
    QTest::newRow("host:path") << QStringLiteral("serveur:/data/x.fdb")
                               << QStringLiteral("serveur:service_mgr") << QStringLiteral("/data/x.fdb");
    // The port stays with the host, so only the colon separates the server from the path, not the
    // slash before it.
    QTest::newRow("host/port:path") << QStringLiteral("localhost/3061:/data/x.fdb")
                                    << QStringLiteral("localhost/3061:service_mgr")
                                    << QStringLiteral("/data/x.fdb");
    // What follows the colon need not be an absolute path; an alias is split off the same way.
    QTest::newRow("host:alias") << QStringLiteral("serveur:famille") << QStringLiteral("serveur:service_mgr")
                                << QStringLiteral("famille");
}

void TestDriverServices::serviceLocation() {
    QFETCH(QString, name);
    QFETCH(QString, serviceManager);
    QFETCH(QString, path);
    const ServiceLocation location = serviceLocationFor(name);
    QCOMPARE(location.serviceManager, serviceManager);
    QCOMPARE(location.databasePath, path);
}

void TestDriverServices::backupThenRestoreStreamTheirLines_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("in-process") << QStringLiteral("local");
    QTest::newRow("loopback server") << QStringLiteral("server");
}

void TestDriverServices::backupThenRestoreStreamTheirLines() {
    QFETCH(QString, way);
    // Checked before prefixFor, which would otherwise return a lone ":" and build names such as
    // ":/tmp/x.fdb".
    if (way == QLatin1String("server") && fixtures::testServer().isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: the loopback server is needed");
    const QString prefix = prefixFor(way);
    const QString password = fixtures::testServerPassword();
    // Both rows write to the same folder, so each file name starts with the way:
    // "local-source.fdb" and "server-source.fdb" cannot collide. The restored name also takes an
    // accented letter through the services.
    const QString source = m_dir.filePath(way + QStringLiteral("-source.fdb"));
    const QString backup = m_dir.filePath(way + QStringLiteral("-copie.fbk"));
    const QString restored = m_dir.filePath(way + QStringLiteral("-restaurée.fdb"));
    // The fixture returns an error text; empty means the database was created.
    const QString created = fixtures::createLignoramaDatabase(prefix + source, true, password);
    QVERIFY2(created.isEmpty(), qPrintable(created));

    TIBServices services;
    // Only the server part matters here. The services receive bare paths below, without the
    // prefix, because the host is already named by the service manager.
    services.setServiceManager(serviceLocationFor(prefix + source).serviceManager);
    services.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + password;
    services.Attach();
    QVERIFY(services.Active());

    services.StartBackup({source, backup});
    // Reading to the end also waits for the job, so the backup file can be checked and the restore
    // started afterwards.
    const QStringList backupLines = drain(services);
    // On failure this leaves the test, so first() below is not reached with an empty list.
    QVERIFY2(backupLines.size() > 10, qPrintable(backupLines.join(QLatin1Char('\n'))));
    QVERIFY(backupLines.first().startsWith(QStringLiteral("gbak:")));
    QVERIFY(QFile::exists(backupLines.isEmpty() ? QString() : backup));

    // The options keep their defaults here; the target does not exist yet.
    RestoreRequest restore;
    restore.backupFile = backup;
    restore.databasePath = restored;
    services.StartRestore(restore);
    const QStringList restoreLines = drain(services);
    QCOMPARE(restoreLines.last().trimmed(),
             QStringLiteral("gbak:adjusting the ONLINE and FORCED WRITES flags"));
    services.Detach();
    QVERIFY(!services.Active());

    // Reopens the restored copy by the same way as the source. The count comes back as text, hence
    // the comparison with "3".
    QCOMPARE(fixtures::queryFirstValue(prefix + restored, QStringLiteral("select count(*) from INDIVIDU"),
                                       password),
             QStringLiteral("3"));
}

void TestDriverServices::serviceErrorsAreRaised_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    // Two ways times four actions give eight rows; the tag keeps their names apart.
    for (const QString& way : {QStringLiteral("local"), QStringLiteral("server")}) {
        const QByteArray tag = way.toUtf8() + ": ";
        QTest::newRow(tag + "backup of a missing database")
            << way << QStringLiteral("backup-missing") << QStringLiteral("I/O error");
        QTest::newRow(tag + "restore of a file that is no backup")
            << way << QStringLiteral("restore-notbackup")
            << QStringLiteral("expected backup description record");
        QTest::newRow(tag + "restore of a missing backup")
            << way << QStringLiteral("restore-missing") << QStringLiteral("cannot open backup file");
        QTest::newRow(tag + "restore over a database without replace")
            << way << QStringLiteral("restore-noreplace") << QStringLiteral("already exists");
    }
}

void TestDriverServices::serviceErrorsAreRaised() {
    QFETCH(QString, way);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    if (way == QLatin1String("server") && fixtures::testServer().isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: the loopback server is needed");
    // A fresh folder for each row, so "base.fdb" does not exist until a branch creates it; the
    // missing-database case depends on that.
    QTemporaryDir dir;
    const QString prefix = prefixFor(way);
    const QString password = fixtures::testServerPassword();
    const QString database = dir.filePath(QStringLiteral("base.fdb"));
    const QString notBackup = dir.filePath(QStringLiteral("texte.fbk"));
    QFile text(notBackup);
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The file exists and is readable, so the restore fails on its content and not on opening it.
    text.write("ceci n'est pas une sauvegarde\n");
    text.close();

    TIBServices services;
    // The database need not exist for this: only the server part of its name is used, and
    // attaching to the service manager opens no database.
    services.setServiceManager(serviceLocationFor(prefix + database).serviceManager);
    services.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + password;
    services.Attach();

    // Both the start and the reading are inside the try, since an error may come from either.
    // Returns the error's message, or an empty string when the job ended without one.
    auto runToEnd = [&services](auto start) -> QString {
        try {
            start();
            drain(services);
        } catch (const EIBInterBaseError& error) {
            return error.Message();
        }
        return QString();
    };
    QString message;
    if (action == QLatin1String("backup-missing")) {
        message = runToEnd([&] { services.StartBackup({database, dir.filePath(QStringLiteral("x.fbk"))}); });
    } else if (action == QLatin1String("restore-notbackup")) {
        message = runToEnd([&] { services.StartRestore({notBackup, database}); });
        // A refused restore must not leave a half-made database behind.
        QVERIFY(!QFile::exists(database));
    } else if (action == QLatin1String("restore-missing")) {
        message = runToEnd([&] {
            services.StartRestore({dir.filePath(QStringLiteral("absente.fbk")), database});
        });
    } else {
        // The remaining action, "restore-noreplace": make a database, back it up, then restore the
        // backup onto the database it came from.
        const QString created = fixtures::createLignoramaDatabase(prefix + database, true, password);
        QVERIFY2(created.isEmpty(), qPrintable(created));
        const QString backup = dir.filePath(QStringLiteral("copie.fbk"));
        // Comparing with an empty string, where QVERIFY would do, prints the engine's message if
        // the backup fails.
        QCOMPARE(runToEnd([&] { services.StartBackup({database, backup}); }), QString());
        RestoreRequest restore{backup, database};
        // No option at all, so the existing target must be refused and not overwritten.
        restore.options = 0;
        message = runToEnd([&] { services.StartRestore(restore); });
    }
    // Also fails when no error was raised: the message is then empty and contains none of the
    // expected fragments.
    QVERIFY2(message.contains(expected), qPrintable(message));
}

void TestDriverServices::wrongPasswordIsRefusedAtAttach() {
    // The in-process engine does not check passwords, so only a server can refuse one.
    if (fixtures::testServer().isEmpty())
        QFAIL("GARDEBASE_TEST_FB_SERVER is not set: the loopback server is needed");
    TIBServices services;
    services.setServiceManager(fixtures::testServer() + QStringLiteral(":service_mgr"));
    services.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=mauvais");
    try {
        services.Attach();
        // QFAIL records the failure and returns; it is not caught by the handler below.
        QFAIL("a wrong password was accepted");
    } catch (const EIBInterBaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("user name and password")),
                 qPrintable(error.Message()));
    }
    // A refused Attach must leave the object detached.
    QVERIFY(!services.Active());
}

QTEST_GUILESS_MAIN(TestDriverServices)
#include "test_driver_services.moc"
