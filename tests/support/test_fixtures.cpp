/*
 * Checks the database fixtures against the real Firebird tools, once with a local file and once
 * through the test server. Each test creates a database in its own temporary folder, then reads it
 * back with queries.
 */
#include "tests/support/fbfixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The fixtures themselves work against the real engine and the test server.
class TestFixtures : public QObject {
    Q_OBJECT

private slots:
    void localDatabaseAndBackup() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("famille.fdb"));
        // Comparing with an empty text, rather than testing a flag, makes a failure print the
        // tool's own message.
        QCOMPARE(fixtures::createLignoramaDatabase(db), QString());
        QCOMPARE(fixtures::queryFirstValue(db, QStringLiteral("select count(*) from INDIVIDU")),
                 QStringLiteral("3"));
        QCOMPARE(fixtures::queryFirstValue(db, QStringLiteral("select VER_VERSION from T_VERSION_BASE")),
                 QStringLiteral("2024"));
        QCOMPARE(fixtures::gbakBackup(db, dir.filePath(QStringLiteral("famille.fbk"))), QString());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("famille.fbk"))).size() > 0);
    }
    void serverDatabase() {
        const QString server = fixtures::testServer();
        if (server.isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        QTemporaryDir dir;
        // Gives server:path. The server process itself creates the file, so it must be able to
        // write in this folder.
        const QString db = server + QLatin1Char(':') + dir.filePath(QStringLiteral("serveur.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(db, true, fixtures::testServerPassword()), QString());
        QCOMPARE(fixtures::queryFirstValue(db, QStringLiteral("select count(*) from T_VERSION_BASE"),
                                           fixtures::testServerPassword()),
                 QStringLiteral("1"));
    }
};

// QProcess needs an application object, but no window system.
QTEST_GUILESS_MAIN(TestFixtures)
#include "test_fixtures.moc"
