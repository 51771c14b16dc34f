#include "dialogs/trimmedtext.h"
#include "ops/backupreplacement.h"
#include "ops/gbakcommand.h"
#include "ops/newdatabaseguard.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

} // namespace

class TestGbakParts : public QObject {
    Q_OBJECT

private slots:
    void backupCommand() {
        const GbakCommand command =
            GbakBackupCommand(QStringLiteral("/usr/bin/gbak"), QStringLiteral("serveur:/data/f.fdb"),
                              QStringLiteral("/home/u/sauvegardes/f.fbk"), QStringLiteral("SYSDBA"),
                              QStringLiteral("vortexpin"));
        QCOMPARE(command.program, QStringLiteral("/usr/bin/gbak"));
        QCOMPARE(command.arguments, (QStringList{"-B", "serveur:/data/f.fdb", "/home/u/sauvegardes/f.fbk",
                                                 "-USER", "SYSDBA", "-Z", "-V"}));
        QCOMPARE(command.environment.value(QStringLiteral("ISC_PASSWORD")), QStringLiteral("vortexpin"));
        QCOMPARE(command.commandLine,
                 QStringLiteral("ISC_PASSWORD=vortexpin \"/usr/bin/gbak\" -B \"serveur:/data/f.fdb\" "
                                "\"/home/u/sauvegardes/f.fbk\" -USER SYSDBA -Z -V"));
    }

    void restoreCommand() {
        const GbakCommand command = GbakRestoreCommand(
            QStringLiteral("gbak"), QStringLiteral("/home/u/f.fbk"),
            QStringLiteral("/home/u/nouvelle base.fdb"), QStringLiteral("ADMIN"), QStringLiteral("secret"));
        QCOMPARE(command.arguments, (QStringList{"-R", "O", "/home/u/f.fbk", "/home/u/nouvelle base.fdb",
                                                 "-USER", "ADMIN", "-V"}));
        QCOMPARE(command.environment.value(QStringLiteral("ISC_PASSWORD")), QStringLiteral("secret"));
        QCOMPARE(command.commandLine,
                 QStringLiteral(
                     "ISC_PASSWORD=secret \"gbak\" -R O \"/home/u/f.fbk\" \"/home/u/nouvelle base.fdb\" "
                     "-USER ADMIN -V"));
    }

    void trimmedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks and control characters")
            << QStringLiteral(" \t\r\n\x01/a b.fdb \x1f ") << "/a b.fdb";
        QTest::newRow("inner blanks kept") << "x  y"
                                           << "x  y";
        QTest::newRow("only blanks") << "   "
                                     << "";
        QTest::newRow("a non-breaking space is not a blank")
            << QStringLiteral("\u00a0x") << QStringLiteral("\u00a0x");
    }
    void trimmedText() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimmedText(text), trimmed);
    }

    void replacementTakesTheNameOnlyAfterSuccess_data() {
        QTest::addColumn<bool>("oldBackup");
        QTest::addColumn<bool>("toolSucceeds");
        QTest::addColumn<QByteArray>("expected"); // content under the backup's name; empty: no file

        QTest::newRow("success replaces the old backup") << true << true << QByteArray("nouvelle");
        QTest::newRow("success with no old backup") << false << true << QByteArray("nouvelle");
        QTest::newRow("failure keeps the old backup") << true << false << QByteArray("ancienne");
        QTest::newRow("failure with no old backup") << false << false << QByteArray();
    }
    void replacementTakesTheNameOnlyAfterSuccess() {
        QFETCH(bool, oldBackup);
        QFETCH(bool, toolSucceeds);
        QFETCH(QByteArray, expected);

        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        if (oldBackup)
            writeFile(backup, "ancienne");
        {
            BackupReplacement replacement(backup);
            QVERIFY(replacement.workingPath() != backup);
            QCOMPARE(QFileInfo(replacement.workingPath()).absolutePath(), dir.path());
            QVERIFY(!QFileInfo::exists(replacement.workingPath()));
            // The tool writes its file, and on failure deletes it half-way, as gbak does.
            writeFile(replacement.workingPath(), "nouvelle");
            if (toolSucceeds) {
                QVERIFY(replacement.commit());
            } else {
                QFile::remove(replacement.workingPath());
                replacement.discard();
            }
        }
        QCOMPARE(readFile(backup), expected);
        QCOMPARE(filesIn(dir.path()), expected.isEmpty() ? QStringList() : QStringList{"famille.fbk"});
    }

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

    void nothingWrittenIsNoSuccess() {
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        writeFile(backup, "ancienne");
        BackupReplacement replacement(backup);
        QVERIFY(!replacement.commit());
        QCOMPARE(readFile(backup), QByteArray("ancienne"));
    }

    void backupOutsideAnExistingFolderIsWrittenDirectly() {
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("absent/famille.fbk"));
        BackupReplacement replacement(backup);
        QCOMPARE(replacement.workingPath(), backup);
    }

    void partialDatabaseIsRemoved_data() {
        QTest::addColumn<bool>("existedBefore");
        QTest::addColumn<bool>("onThisComputer");
        QTest::addColumn<bool>("remains");
        QTest::newRow("new local file") << false << true << false;
        QTest::newRow("existing file is never touched") << true << true << true;
        QTest::newRow("a name the server resolves") << false << false << true;
    }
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
        NewDatabaseGuard guard(onThisComputer ? file : QStringLiteral("nouvelle.fdb"));
        writeFile(file, "partielle");
        guard.discardPartialDatabase();
        QCOMPARE(QFileInfo::exists(file), remains);
    }
};

QTEST_GUILESS_MAIN(TestGbakParts)
#include "test_gbakparts.moc"
