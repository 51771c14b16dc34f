// What a restore killed half-way leaves beside a database, as the window finds it the next time
// it shows that database: every state a kill can leave, one row each.
#include "localdb/interruptedrestore.h"
#include "localdb/restoremarks.h"
#include "resources/u_restorestrings.h"
#include "tests/support/testfiles.h"
#include "text/formatargs.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace u_restorestrings;
using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

// Each row of settle_data() describes one state on disk; settle() builds it, runs
// interruptedrestore::settle() and compares the lines returned, the questions asked and the files
// left. The files hold short texts instead of real databases, so that their content tells which
// one ended up under the name.
class TestInterruptedRestore : public QObject {
    Q_OBJECT

private slots:
    void settle_data() {
        QTest::addColumn<bool>("marked");    // the kept name recorded before the move
        QTest::addColumn<bool>("named");     // a database under the name
        QTest::addColumn<bool>("kept");      // the old database under its kept name
        QTest::addColumn<bool>("temporary"); // a half-restored temporary file
        QTest::addColumn<QString>("lock");   // "": none; "left": of a program that ended; "held"
        QTest::addColumn<bool>("answer");    // to the offer to put the old database back
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("lines"); // "{D}": the database, "{K}": the kept name
        QTest::addColumn<QStringList>("files"); // afterwards

        // The paths are unknown until a row has its temporary folder, so the lines carry {D} and
        // {K}, which settle() replaces before comparing.
        const QString temporaryRemoved = FormatArgs(rb_interrupted_restore_temporary_removed, {"{D}"});
        const QString keptLine = FormatArgs(rb_old_database_set_aside, {"{K}"});
        QTest::newRow("killed while restoring: the old database is put back")
            << true << false << true << true << "left" << true << true
            << QStringList{temporaryRemoved, FormatArgs(rb_old_database_put_back, {"{D}"})}
            << QStringList{"famille.fdb"};
        // The same state with the answer no: the mark, the lock and the temporary file still go,
        // and the lines say where the old database is.
        QTest::newRow("killed while restoring: the old database stays aside when asked")
            << true << false << true << true << "left" << false << true
            << QStringList{temporaryRemoved, FormatArgs(rb_interrupted_restore, {"{D}"}), keptLine}
            << QStringList{"famille_avant-restauration_2026-12-07_093005.fdb"};
        // Both databases exist, so there is nothing to ask: the restored one keeps the name and
        // the old one stays aside.
        QTest::newRow("killed once the restored database had the name")
            << true << true << true << false << "left" << true << false
            << QStringList{FormatArgs(rb_interrupted_restore_after_its_end, {"{D}"}), keptLine}
            << QStringList{"famille.fdb", "famille_avant-restauration_2026-12-07_093005.fdb"};
        // The mark is there but nothing was moved, so the leftovers are removed without a word.
        QTest::newRow("killed before the old database was moved")
            << true << true << false << false << "left" << true << false << QStringList()
            << QStringList{"famille.fdb"};
        // The mark names a file that is gone and no database has the name: nothing can be put
        // back, so both paths are reported.
        QTest::newRow("the old database is no longer where it was put")
            << true << false << false << false << "left" << true << false
            << QStringList{FormatArgs(rb_interrupted_restore_kept_missing, {"{D}", "{K}"})} << QStringList();
        // Without a mark no old database was set aside, so there is no question, only the
        // temporary file to remove.
        QTest::newRow("killed while restoring into a new name")
            << false << false << false << true << "left" << true << false << QStringList{temporaryRemoved}
            << QStringList();
        // The same files as in the first row, but the lock is held: even the mark and the
        // temporary file must stay.
        QTest::newRow("a restore running now in another window is left alone")
            << true << false << true << true << "held" << true << false << QStringList()
            << QStringList{".famille.fdb.en-cours-k3x9a", ".famille.fdb.mise-de-cote",
                           ".famille.fdb.restauration.lock",
                           "famille_avant-restauration_2026-12-07_093005.fdb"};
        // With neither mark nor lock, a temporary file alone is not taken for the trace of an
        // interrupted restore and stays.
        QTest::newRow("nothing was interrupted")
            << false << true << false << true << "" << true << false << QStringList()
            << QStringList{".famille.fdb.en-cours-k3x9a", "famille.fdb"};
    }
    void settle() {
        QFETCH(bool, marked);
        QFETCH(bool, named);
        QFETCH(bool, kept);
        QFETCH(bool, temporary);
        QFETCH(QString, lock);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, files);

        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("famille.fdb"));
        const QString keptName =
            dir.filePath(QStringLiteral("famille_avant-restauration_2026-12-07_093005.fdb"));
        // The mark records the kept name even in the rows where no file of that name is made.
        if (marked)
            QVERIFY(restoremarks::writeSetAsideMark(database, keptName));
        if (named)
            writeFile(database, "la base restaurée");
        if (kept)
            writeFile(keptName, "l'ancienne base");
        if (temporary)
            writeFile(dir.filePath(QStringLiteral(".famille.fdb.en-cours-k3x9a")), "à moitié");
        // A lock whose program has ended, as a kill leaves it; one this program holds.
        if (lock == QLatin1String("left"))
            writeFile(restoremarks::lockFileFor(database),
                      "999999999\ngardebase\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        // Lives until the end of the row, so that settle() meets a lock still held and filesIn()
        // still lists its file.
        std::optional<RestoreLock> running;
        if (lock == QLatin1String("held")) {
            running.emplace(database);
            QVERIFY(!running->takenByAnother());
        }

        QStringList questions;
        // The callback takes the place of the user: it notes the question and gives the row's
        // answer.
        const QStringList found = interruptedrestore::settle(database, [&](const QString& question) {
            questions << question;
            return answer;
        });

        for (QString& line : lines)
            line.replace(QLatin1String("{D}"), database).replace(QLatin1String("{K}"), keptName);
        QCOMPARE(found, lines);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(questions.first(),
                     FormatArgs(rb_interrupted_restore_put_back_question, {database, keptName}));
        QCOMPARE(filesIn(dir.path()), files);
        // The name alone would not tell which database was put back, so the content is read.
        if (asked && answer)
            QCOMPARE(readFile(database), QByteArray("l'ancienne base"));
    }

    // Only a program that has ended leaves its lock to others, however long it has held it.
    void restoreLockBelongsToTheRunningProgram() {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("famille.fdb"));
        {
            // Two locks in the same process exclude each other too. Both are released at the end
            // of this block, before the third is tried.
            const RestoreLock first(database);
            QVERIFY(!first.takenByAnother());
            const RestoreLock second(database);
            QVERIFY(second.takenByAnother());
        }
        const RestoreLock again(database);
        QVERIFY(!again.takenByAnother());
    }
};

// No GUI application is needed, since the question goes through a callback and not a window.
QTEST_GUILESS_MAIN(TestInterruptedRestore)
#include "test_interruptedrestore.moc"
