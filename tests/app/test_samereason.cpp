// The same fault gives the same French reason in the window and on the command line, and the
// journal keeps that reason: the window's "Sauvegarde" button and the unattended backup are
// driven side by side against the real engine, the loopback server and the real gbak.
#include "app/unattendedoperation.h"
#include "driver/ibdatabase.h"
#include "ops/failurereason.h"
#include "ops/outcomeline.h"
#include "settings/admincredentials.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

#include <unistd.h>

using failurereason::Cause;
using failurereason::Operation;

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Each value pairs one row of bothFrontEndsGiveTheSameReason_data() with one case of arrange(). A
// new value needs both, because the switch there has no default and would leave the inputs as they
// were.
enum class Fault {
    DatabaseInUse,
    DatabaseMissing,
    NotADatabase,
    LargeFileNotADatabase,
    ServerNotAnswering,
    WrongPassword,
    ReadOnlyBackupFolder,
    BackupNameIsAFolder,
    NameTooLong,
};

// The outcome of the journal's last line.
QString lastJournalOutcome() {
    // Trimming drops the final line break, so section -1 is the last entry and not an empty
    // string. Fields are separated by tabs, and section 6 without an end takes everything from the
    // seventh field on, so a reason that itself contains a tab is not cut short.
    const QString journal =
        QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
    return journal.trimmed().section(QLatin1Char('\n'), -1).section(QLatin1Char('\t'), 6);
}

// English words of the engine that a user must not be left with.
bool hasEngineEnglish(const QString& text) {
    // The search is case-sensitive and finds a fragment anywhere in the text. A false result means
    // only that none of these fragments is there.
    for (const char* words : {"I/O error", "Cannot connect", "unattached", "Unable to complete",
                              "is not a valid", "Your user name", "gbak: ERROR"}) {
        if (text.contains(QLatin1String(words)))
            return true;
    }
    return false;
}

} // namespace

// QTest keeps row values in QVariant, which needs the enum registered as a metatype. The macro has
// to stand at global scope, after the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TestSameReason : public QObject {
    Q_OBJECT

public:
    explicit TestSameReason(IsolatedHome&) {}

private slots:
    // QTest calls this before each data row, so a row never meets the files or settings of the row
    // before it.
    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    // Runs after each row, also after a failed one. The credentials set for the wrong password row
    // are shared by the whole process and would otherwise reach later rows, and the held
    // connection is closed before the next init() deletes the folder.
    void cleanup() {
        ResetAdminCredentials();
        m_holder.reset();
        // Write permission is given back so that the temporary folder can be emptied and deleted.
        // In rows that never made this folder the call just returns false.
        QFile::setPermissions(path("lecture"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void bothFrontEndsGiveTheSameReason_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason"); // the start of the reason
        // The expected text comes from failurereason itself, so these rows check which cause is
        // chosen and still hold when the wording changes.
        const auto french = [](Cause cause) { return failurereason::frenchText(cause, Operation::Backup); };
        QTest::newRow("database held by another program") << Fault::DatabaseInUse << french(Cause::FileInUse);
        QTest::newRow("missing database") << Fault::DatabaseMissing << french(Cause::DatabaseMissing);
        QTest::newRow("not a database") << Fault::NotADatabase << french(Cause::NotADatabase);
        QTest::newRow("not a database, larger than a page")
            << Fault::LargeFileNotADatabase << french(Cause::NotADatabase);
        QTest::newRow("server not answering")
            << Fault::ServerNotAnswering << french(Cause::ServerUnreachable);
        QTest::newRow("wrong server password") << Fault::WrongPassword << french(Cause::WrongPassword);
        // Root writes into any folder: the row is left out where it could not fail.
        if (geteuid() != 0)
            QTest::newRow("backup folder read-only")
                << Fault::ReadOnlyBackupFolder << french(Cause::NoRights);
        // The expected text is compared with startsWith, so this literal can stop before the rest
        // of the sentence.
        QTest::newRow("backup name is a folder")
            << Fault::BackupNameIsAFolder << QStringLiteral("Impossible de remplacer la sauvegarde ");
        QTest::newRow("backup name too long") << Fault::NameTooLong << french(Cause::NameTooLong);
    }
    void bothFrontEndsGiveTheSameReason() {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        QString database = path("famille.fdb");
        QString backup = path("famille.fbk");
        // Both names go by reference because some faults consist of a different name. The window
        // and the command line then get the same final values.
        arrange(fault, database, backup);

        // The window.
        QString windowReason;
        QString windowJournal;
        {
            // The block ends the window session before the command line runs, so the second run
            // does not compete with a window still open on the same files.
            WindowSession s(QString(), database, backup, false);
            s.window.btnSauve->click();
            const QString outcome = outcomeLine(s.window);
            // The failure line built with an empty reason is the fixed prefix. It is checked first
            // because mid() below removes that many characters whatever they are.
            QVERIFY2(outcome.startsWith(outcomeline::failure(QString())),
                     qPrintable(s.window.MemoInfos->toPlainText()));
            windowReason = outcome.mid(outcomeline::failure(QString()).size());
            // Must be read now, while the window's entry is the last one: the command line run
            // adds its own to the same journal.
            windowJournal = lastJournalOutcome();
            // At most one message window says what went wrong, in French.
            QStringList errors;
            for (const auto& message : s.messages.messages()) {
                if (message.kind == MessageKind::Error)
                    errors << message.text;
            }
            // No message at all is accepted too, since the outcome line already carries the
            // reason. The loop below looks only at how a message starts, so engine text quoted
            // further down passes.
            QVERIFY2(errors.size() <= 1, qPrintable(errors.join(QStringLiteral("\n---\n"))));
            for (const QString& error : errors)
                QVERIFY2(!error.startsWith(QLatin1String("I/O error")) &&
                             !error.startsWith(QLatin1String("Cannot")),
                         qPrintable(error));
        }
        // The table gives only the start of the reason. From here on the full text read from the
        // window is the reference for the journal and the command line.
        QVERIFY2(windowReason.startsWith(reason), qPrintable(windowReason));
        QVERIFY2(!hasEngineEnglish(windowReason), qPrintable(windowReason));
        QCOMPARE(windowJournal, QStringLiteral("échec : ") + windowReason);

        // The command line, with the same fault.
        commandline::Request request;
        // arrange() is not called again: the second run relies on the fault still being in place
        // after the first.
        request.kind = commandline::Request::Backup;
        request.database = database;
        request.backupFile = backup;
        QStringList printed;
        const int status = runUnattendedOperation(
            request, [&printed](const QString& line) { printed << line; }, nullptr);
        QCOMPARE(status, int(commandline::Failure));
        // The outcome line, then the dated last line that a log file of unattended runs ends with.
        QVERIFY(printed.size() >= 3);
        // With three lines printed, index 1 is the outcome and index 2 the dated line. The latter
        // is compared by its end because its start changes with the time.
        QCOMPARE(printed.at(printed.size() - 2), outcomeline::failure(windowReason));
        QVERIFY2(printed.last().endsWith(QStringLiteral(" Sauvegarde : échec : ") + windowReason),
                 qPrintable(printed.last()));
        QCOMPARE(lastJournalOutcome(), windowJournal);
    }

    // The same for a restore into a new database, from a backup that cannot give one.
    void bothFrontEndsGiveTheSameRestoreReason_data() {
        QTest::addColumn<QByteArray>("backupContent"); // empty: the backup file is missing
        QTest::addColumn<QString>("reason");           // the start of the reason
        const auto french = [](Cause cause) { return failurereason::frenchText(cause, Operation::Restore); };
        QTest::newRow("not a backup") << QByteArray(4096, 'x') << french(Cause::NotABackup);
        QTest::newRow("truncated backup") << QByteArray("truncated") << french(Cause::DamagedBackup);
        QTest::newRow("missing backup") << QByteArray() << QStringLiteral("Opération impossible, le fichier de sauvegarde");
    }
    void bothFrontEndsGiveTheSameRestoreReason() {
        QFETCH(QByteArray, backupContent);
        QFETCH(QString, reason);
        const QString backup = path("famille.fbk");
        // This value is a marker and not file content: a real backup is made, then cut to its
        // first two thirds. For example, 3001 bytes give 6002 / 3, so 2000 are kept.
        if (backupContent == "truncated") {
            QCOMPARE(fixtures::createLignoramaDatabase(path("source.fdb")), QString());
            QCOMPARE(fixtures::gbakBackup(path("source.fdb"), backup), QString());
            const QByteArray complete = readFile(backup);
            writeFile(backup, complete.left(complete.size() * 2 / 3));
        } else if (!backupContent.isEmpty()) {
            // An empty value reaches neither branch, so nothing is written and the backup path
            // does not exist.
            writeFile(backup, backupContent);
        }

        QString windowOutcome;
        {
            WindowSession s(QString(), path("nouvelle.fdb"), backup, false);
            s.window.btnRestore->click();
            windowOutcome = outcomeLine(s.window);
            if (windowOutcome.isEmpty()) // refused before it began: said in its message window only
                windowOutcome =
                    outcomeline::failure(lastJournalOutcome().mid(QStringLiteral("échec : ").size()));
        }
        QVERIFY2(windowOutcome.startsWith(outcomeline::failure(reason)), qPrintable(windowOutcome));
        QVERIFY2(!hasEngineEnglish(windowOutcome), qPrintable(windowOutcome));
        const QString windowJournal = lastJournalOutcome();
        // When the outcome was rebuilt from the journal above, eight characters were dropped
        // unseen. This comparison then proves that they really were the failure prefix.
        QCOMPARE(windowJournal,
                 QStringLiteral("échec : ") + windowOutcome.mid(outcomeline::failure(QString()).size()));
        // Besides checking that the failed restore leaves nothing behind, this ensures that the
        // command line starts from the same state: a leftover database could be refused for
        // another reason.
        QVERIFY(!QFileInfo::exists(path("nouvelle.fdb")));

        commandline::Request request;
        request.kind = commandline::Request::Restore;
        request.database = path("nouvelle.fdb");
        request.backupFile = backup;
        QStringList printed;
        QCOMPARE(runUnattendedOperation(
                     request, [&printed](const QString& line) { printed << line; }, nullptr),
                 int(commandline::Failure));
        QVERIFY(printed.size() >= 3);
        QCOMPARE(printed.at(printed.size() - 2), windowOutcome);
        QCOMPARE(lastJournalOutcome(), windowJournal);
        QVERIFY(!QFileInfo::exists(path("nouvelle.fdb")));
    }

    // A journal that cannot be written is said once in the log, on both front ends; the backup
    // itself is made.
    void journalThatCannotBeWrittenIsSaid() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString journal = QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"));
        // mkpath() fails where a plain file has the name, so a journal already there has to go
        // first. The result is ignored because there may be none.
        QFile::remove(journal);
        QVERIFY(QDir().mkpath(journal)); // a folder in its place: nothing can be appended to it
        // The destructor runs on every way out, including the early return of a failed check, so
        // the folder does not stay in the journal's place for later tests.
        struct RemoveFolder {
            QString path;
            ~RemoveFolder() { QDir(path).removeRecursively(); }
        } removeFolder{journal};
        const QString said = QStringLiteral("Attention : l'opération n'a pas pu être notée dans le journal ");

        QString log;
        {
            WindowSession s(database, database, path("famille.fbk"), false);
            s.window.btnSauve->click();
            log = s.window.MemoInfos->toPlainText();
        }
        QVERIFY2(log.contains(QStringLiteral("Sauvegarde terminée.")), qPrintable(log));
        QCOMPARE(log.count(said), 1);

        commandline::Request request;
        request.kind = commandline::Request::Backup;
        request.database = database;
        // A second name, so that this run does not find the window's backup already there.
        request.backupFile = path("autre.fbk");
        QStringList printed;
        QCOMPARE(runUnattendedOperation(
                     request, [&printed](const QString& line) { printed << line; }, nullptr),
                 int(commandline::Success));
        // The lines are joined so that one count covers the whole output, wherever the warning
        // might be repeated.
        QCOMPARE(printed.join(QLatin1Char('\n')).count(said), 1);
        QVERIFY2(printed.at(printed.size() - 2).startsWith(said),
                 qPrintable(printed.join(QLatin1Char('\n'))));
    }

private:
    QString path(const QString& relative) const { return m_folder->filePath(relative); }

    // Sets up one fault on disk, on the server or in the credentials, and changes the two names
    // where the fault needs it. On entry they are plain paths in the row's folder.
    void arrange(Fault fault, QString& database, QString& backup) {
        const bool onServer = fault == Fault::DatabaseInUse || fault == Fault::WrongPassword;
        if (onServer && fixtures::testServer().isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        switch (fault) {
        case Fault::DatabaseInUse: {
            QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
            // Held open by the server as Lignorama would hold it: another engine has the file.
            m_holder = std::make_unique<TIBDatabase>();
            // Only the holder connects through the server. The name handed to the front ends stays
            // a plain path, so they open the file directly while the server has it.
            m_holder->setDatabaseName(fixtures::testServer() + QLatin1Char(':') + database);
            m_holder->Params() << QStringLiteral("user_name=SYSDBA")
                               << QStringLiteral("password=") + fixtures::testServerPassword();
            m_holder->Open();
            QVERIFY(m_holder->Connected());
            break;
        }
        case Fault::DatabaseMissing:
            database = path("famile.fdb"); // mistyped
            break;
        case Fault::NotADatabase:
            writeFile(database, "une lettre, pas une base de données");
            break;
        case Fault::LargeFileNotADatabase:
            // These 65536 bytes fill a whole database page, so it is the content that is wrong,
            // whereas the short text above ends before a page does.
            writeFile(database, QByteArray(64 * 1024, 'x'));
            break;
        case Fault::ServerNotAnswering:
            // The host/port form of a database name: port 1 normally has no listener, so the
            // connection is refused.
            database = QStringLiteral("localhost/1:") + database;
            break;
        case Fault::WrongPassword:
            // The name takes its server prefix before the database is created, so both runs go
            // through the server, which is what checks passwords. Creation uses the right
            // password; the wrong one is set only afterwards.
            database = fixtures::testServer() + QLatin1Char(':') + database;
            QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                     QString());
            SetAdminCredentials(QStringLiteral("SYSDBA"), QStringLiteral("pas-le-bon"));
            break;
        case Fault::ReadOnlyBackupFolder:
            QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
            QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("lecture")));
            // Read and execute let the folder be listed and entered, but no file can be created in
            // it.
            QVERIFY(QFile::setPermissions(path("lecture"), QFile::ReadOwner | QFile::ExeOwner));
            backup = path("lecture/famille.fbk");
            break;
        case Fault::BackupNameIsAFolder:
            QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
            backup = path("sauvegardes");
            QVERIFY(QDir().mkpath(backup));
            break;
        case Fault::NameTooLong:
            QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
            // 300 letters plus the extension make 304 characters, over the usual limit of 255
            // bytes for one file name.
            backup = path(QString(300, QLatin1Char('f')) + QStringLiteral(".fbk"));
            break;
        }
    }

    // Declared before the holder on purpose of order: members are destroyed in reverse, so the
    // connection closes before the folder with its database is deleted.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TIBDatabase> m_holder;
};

GB_APP_TEST_MAIN(TestSameReason)
#include "test_samereason.moc"
