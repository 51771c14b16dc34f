// A restore into a database on the loopback server through the main window: the backup file of
// this computer goes to the server's restore service, which never replaces a database.
#include "driver/ibdatabase.h"
#include "ops/serverrestore.h"
#include "resources/u_restorestrings.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "text/formatargs.h"
#include "window/filenameedit.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace u_restorestrings;

namespace {

const QString RestoringOnServer = QStringLiteral("Restauration par le service du serveur.");

QString onServer(const QString& path) {
    return fixtures::testServer() + QLatin1Char(':') + path;
}

QString versionOf(const QString& database) {
    return fixtures::queryFirstValue(database, QStringLiteral("select VER_VERSION from T_VERSION_BASE"),
                                     fixtures::testServerPassword());
}

// The operations' own lines; the line that closes an operation is read by the outcome tests.
QStringList logLines(const TFMain& window) {
    return logLinesBeforeOutcome(window);
}

// The window shown with nothing checked (a server database never is), the two fields filled.
struct Session {
    Session(const QString& databaseText, const QString& backupText) {
        OpenUserSettings();
        WriteSettingString(QStringLiteral("FMain"), QStringLiteral("edNomBase.Text"), QString());
        window.show();
        window.edNomBase->setEditText(databaseText);
        window.edNomSauv->setFileName(backupText);
    }
    ~Session() { window.hide(); }
    MessageRecorder messages;
    ToolkitBoxAnswerer boxes;
    TFMain window;
};

} // namespace

class TestServerRestore : public QObject {
    Q_OBJECT

public:
    explicit TestServerRestore(IsolatedHome&) {}

private slots:
    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        if (fixtures::testServer().isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        // A backup of a database whose version reads 2024.
        QCOMPARE(fixtures::createLignoramaDatabase(path("source.fdb")), QString());
        QCOMPARE(fixtures::gbakBackup(path("source.fdb"), path("source.fbk")), QString());
    }

    void restoredByTheServersService() {
        const QString target = onServer(path("nouvelle.fdb"));
        Session s(target, path("source.fbk"));
        s.window.btnRestore->click();

        const QStringList log = logLines(s.window);
        QVERIFY2(log.size() > 3, qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(log.first(), RestoringOnServer);
        for (const QString& line : log.mid(1, log.size() - 3))
            QVERIFY2(line.startsWith(QLatin1String("gbak:")), qPrintable(line));
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{rb_restore_ended, FormatArgs(rb_restore_next_step, {target})}));
        QVERIFY(!log.join(QLatin1Char('\n')).contains(fixtures::testServerPassword()));
        QCOMPARE(s.boxes.progressWindows, 0);
        QCOMPARE(versionOf(target), QStringLiteral("2024"));
    }

    // The server reads the backup from this program: how much it has read is told as it goes,
    // never more than the file, and all of it at the end.
    void bytesReadAreTold() {
        QList<QPair<qint64, qint64>> told;
        const auto progress = [&told](qint64 done, qint64 total) { told.append({done, total}); };
        const ServerRestoreResult result = RestoreThroughServerService(
            path("source.fbk"), onServer(path("nouvelle.fdb")), [](const QString&) {}, nullptr, progress);
        QCOMPARE(result, ServerRestoreResult::Restored);
        const qint64 size = QFileInfo(path("source.fbk")).size();
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), qMakePair(size, size));
        qint64 previous = 0;
        for (const auto& [done, total] : told) {
            QCOMPARE(total, size);
            QVERIFY(done >= previous && done <= size);
            previous = done;
        }
    }

    // Whatever goes wrong, the log says so and no existing database is touched.
    void failures_data() {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("existing target") << "complete" << true << "Opération impossible, la base existe.";
        QTest::newRow("truncated backup")
            << "truncated" << false << "Unexpected I/O error while reading from backup file";
        QTest::newRow("not a backup") << "garbage" << false << "expected backup description record";
        // gbak (for a server without the streamed restore) refuses the existing target too:
        // what it began to make is dropped from the server, never a database that was there.
        QTest::newRow("existing target, by gbak")
            << "garbage" << true << "Opération impossible, la base existe.";
    }
    void failures() {
        QFETCH(QString, backup);
        QFETCH(bool, targetExists);
        QFETCH(QString, explanation);
        const QByteArray complete = testfiles::readFile(path("source.fbk"));
        const QString file = path("choisie.fbk");
        if (backup == QLatin1String("complete"))
            testfiles::writeFile(file, complete);
        else if (backup == QLatin1String("truncated"))
            testfiles::writeFile(file, complete.left(complete.size() * 2 / 3));
        else
            testfiles::writeFile(file, QByteArray(complete.size(), 'x'));
        const QString target = onServer(path("cible.fdb"));
        if (targetExists) {
            QCOMPARE(fixtures::createLignoramaDatabase(target, true, fixtures::testServerPassword()),
                     QString());
            fixtures::runIsql(target, QStringLiteral("update T_VERSION_BASE set VER_VERSION = 7; commit;"),
                              fixtures::testServerPassword());
            QCOMPARE(versionOf(target), QStringLiteral("7"));
        }
        const bool byGbak = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("by gbak"));
        const QString streamedName = StreamedBackupName;
        if (byGbak)
            StreamedBackupName = path("absente.fbk");
        Session s(target, file);
        s.window.btnRestore->click();
        StreamedBackupName = streamedName;

        const QStringList log = logLines(s.window);
        QCOMPARE(log.first(),
                 byGbak ? QStringLiteral("Le serveur ne propose pas la restauration par son service : "
                                         "restauration par Gbak.")
                        : RestoringOnServer);
        // A refused target is told in a message, like gbak's refusal; other failures in the log.
        const QString told = targetExists ? s.messages.last().text : log.join(QLatin1Char('\n'));
        QVERIFY2(told.contains(explanation, Qt::CaseInsensitive), qPrintable(told));
        QCOMPARE(log.last(), rb_errors_while_restoring);
        QVERIFY(!log.contains(rb_restore_ended));
        if (targetExists)
            QCOMPARE(versionOf(target), QStringLiteral("7"));
        else // the database the failed restore had begun is gone from the server
            QVERIFY(!QFileInfo::exists(path("cible.fdb")));
    }

private:
    QString path(const char* relative) const { return m_folder->filePath(QLatin1String(relative)); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

GB_APP_TEST_MAIN(TestServerRestore)
#include "test_serverrestore.moc"
