// The dated copies of a backup: which copy a successful backup keeps, which old ones go, and
// the files that only look like dated copies, which are never touched.
#include "ops/backuprecord.h"
#include "ops/datedcopies.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

// Reads the same stamp as the copies carry in their names, as local time and to the second. A
// misspelt stamp gives an invalid QDateTime rather than an error.
QDateTime at(const char* stamp) {
    return QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd_HHmmss"));
}

// A previous backup gets its copy's name from this time, so call it after the last write to the
// file, which would set the time to now. A QVERIFY that fails here marks the test as failed but
// returns from this helper alone; the caller goes on.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    // ReadWrite keeps the content, where WriteOnly would empty the file. The file has to be open
    // for setFileTime to work.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Files whose content tells them apart: each holds its own name.
void createFiles(const QString& folder, const QStringList& names) {
    for (const QString& name : names)
        writeFile(QDir(folder).filePath(name), name.toUtf8());
}

// Look-alikes of dated copies of Famille.FBK, in every backup folder of the table.
const QStringList lookAlikes = {
    "Famille_2026-13-45_101010.FBK", // no such date
    "Famille_2026-02-30_101010.FBK",     "Famille_2026-01-01_246000.FBK",     "Famille_copie.FBK",
    "Autre_2026-01-01_101010.FBK",       "Famille_2026-01-01_101010.fbk", // another extension
    "Famille_2026-01-01_101010.FBK.txt", "famille_2026-01-01_101010.FBK",     "Famille_2026-01-01_10101.FBK",
    "Famille_2026-01-01_101010-1.FBK",   "Famille_2026-01-01_101010-100.FBK", "Famille_2026-01-01_101010",
    "xFamille_2026-01-01_101010.FBK",    "Famille__2026-01-01_101010.FBK",
};

// Takes its own copy of the list and orders it with case counting, to match the order in which
// filesIn lists a folder.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

} // namespace

// The tests drive DatedCopies in the order a backup job needs: keepPrevious() while the old backup
// still has its name, then the new file takes that name, then finish(), told whether the backup
// succeeded and whether it was verified. finish() prunes or undoes, and returns the lines for the
// log. Each test that touches the disk has its own temporary folder, so no state passes from one
// to the next.
class TestDatedCopies : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("copy");
        QTest::newRow("extension kept as written") << "Famille.FBK"
                                                   << "Famille_2026-12-16_210405.FBK";
        QTest::newRow("lower case") << "famille.fbk"
                                    << "famille_2026-12-16_210405.fbk";
        // The stamp goes before the last dot, so ".v2" stays part of the base name.
        QTest::newRow("several dots") << "Famille.v2.FBK"
                                      << "Famille.v2_2026-12-16_210405.FBK";
        QTest::newRow("no extension") << "Famille"
                                      << "Famille_2026-12-16_210405";
        QTest::newRow("blanks and accents") << "Mes sauvegardes é.FBK"
                                            << "Mes sauvegardes é_2026-12-16_210405.FBK";
    }
    void names() {
        QFETCH(QString, backup);
        QFETCH(QString, copy);
        // No file is created under this folder: names are built and recognised from their text
        // alone.
        const QString folder = QStringLiteral("/d");
        const QString made = datedcopies::copyName(folder + "/" + backup, at("2026-12-16_210405"));
        QCOMPARE(made, folder + "/" + copy);
        // The backup is given with its folder, the candidate as a bare file name.
        QVERIFY(datedcopies::isCopyName(folder + "/" + backup, copy));
        // The backup does not count as one of its own copies; if it did, pruning could remove it.
        QVERIFY(!datedcopies::isCopyName(folder + "/" + backup, backup));
    }

    // A successful backup: the previous one is kept under its own date, then only the newest
    // `keep` dated copies remain. The look-alikes stay whatever the number.
    void successfulBackup_data() {
        // The number kept includes the copy made by this run. With three old copies and a previous
        // backup there are four to choose from.
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<bool>("previousExists");
        QTest::addColumn<QStringList>("removed");

        // Oldest first, as they are removed.
        const QStringList three = {"Famille_2025-12-31_235959.FBK", "Famille_2026-12-01_080000.FBK",
                                   "Famille_2026-12-02_080000.FBK"};
        QTest::newRow("first copy") << 3 << QStringList() << true << QStringList();
        // Three old copies and the new one make 4, exactly the limit, so nothing goes.
        QTest::newRow("room for one more") << 4 << three << true << QStringList();
        QTest::newRow("the oldest goes")
            << 3 << three << true << QStringList{"Famille_2025-12-31_235959.FBK"};
        // The copy just made, of 16 December 2026, is the newest and takes the single place; the
        // three old ones go, and are reported oldest first.
        QTest::newRow("one kept") << 1 << three << true << three;
        // With no previous backup no copy is added: three against a limit of 2, so one goes.
        QTest::newRow("no previous backup: only pruning")
            << 2 << three << false << QStringList{"Famille_2025-12-31_235959.FBK"};
        // The "-2" copy is the later of the two. Sorting the names as text would say the opposite,
        // since '-' comes before '.', and would remove the wrong one. With the new copy there are
        // three for 2 places, so the one without suffix goes.
        QTest::newRow("same second: by occurrence")
            << 2 << QStringList{"Famille_2026-12-01_080000-2.FBK", "Famille_2026-12-01_080000.FBK"} << true
            << QStringList{"Famille_2026-12-01_080000.FBK"};
        QTest::newRow("maximum") << 99 << three << true << QStringList();
    }
    void successfulBackup() {
        QFETCH(int, keep);
        QFETCH(QStringList, copies);
        QFETCH(bool, previousExists);
        QFETCH(QStringList, removed);
        QTemporaryDir dir;
        const QString backup = dir.filePath("Famille.FBK");
        createFiles(dir.path(), copies + lookAlikes);
        // Each copy with its record, and a look-alike's record, which stays with its file.
        QStringList records;
        for (const QString& name : copies + QStringList{"Famille_copie.FBK"})
            records << name + ".json";
        // These records hold their own names, which is not JSON. An unreadable record does not
        // protect its copy: pruning by number still takes both files.
        createFiles(dir.path(), records);
        const QDateTime previousTime = at("2026-12-16_210405");
        if (previousExists) {
            writeFile(backup, "la sauvegarde d'hier");
            writeFile(backuprecord::recordPath(backup), "la fiche d'hier");
            // Set after the write, and it decides the name expected in kept.
            setModified(backup, previousTime);
        }
        // The new backup waits under a working name beside the old one, so keepPrevious() still
        // finds the old one in place.
        const QString fresh = dir.filePath(".Famille.FBK.en-cours-1");
        writeFile(fresh, "la nouvelle sauvegarde");

        datedcopies::DatedCopies dated(backup, datedcopies::Keeping::newest(keep));
        // With no previous backup this has nothing to do and still reports success.
        QCOMPARE(dated.keepPrevious(), QString());
        // QFile::rename does not replace an existing file. When the previous backup is there the
        // first attempt fails, and it is removed before the second; by then its content must
        // already be in the dated copy.
        QVERIFY(QFile::rename(fresh, backup) || (QFile::remove(backup) && QFile::rename(fresh, backup)));
        const QStringList lines = dated.finish(true, true);

        const QString kept = "Famille_2026-12-16_210405.FBK";
        QStringList expected = QStringList(copies + lookAlikes + records) << "Famille.FBK";
        QStringList expectedLines;
        if (previousExists) {
            // The backup's own record is the job's to rewrite; the copy took a copy of it.
            expected << kept << kept + ".json"
                     << "Famille.FBK.json";
            expectedLines << "Sauvegarde précédente conservée : " +
                                 QDir::toNativeSeparators(dir.filePath(kept));
        }
        // removed is listed oldest first, and the log lines must follow in that order, after the
        // line about the copy that was kept. A removed copy takes its record with it.
        for (const QString& name : removed) {
            expected.removeOne(name);
            expected.removeOne(name + ".json");
            expectedLines << "Ancienne sauvegarde supprimée : " +
                                 QDir::toNativeSeparators(dir.filePath(name));
        }
        // The whole folder is compared, which also shows that the working name is gone and that no
        // look-alike or its record was touched.
        QCOMPARE(filesIn(dir.path()), sorted(expected));
        QCOMPARE(lines, expectedLines);
        QCOMPARE(readFile(backup), QByteArray("la nouvelle sauvegarde"));
        if (previousExists) {
            QCOMPARE(readFile(dir.filePath(kept)), QByteArray("la sauvegarde d'hier"));
            // The copy has the previous backup's time and not the moment of copying, so its date
            // agrees with its name.
            QCOMPARE(QFileInfo(dir.filePath(kept)).lastModified(), previousTime);
            QCOMPARE(readFile(dir.filePath(kept + ".json")), QByteArray("la fiche d'hier"));
        }
        // The files that remain still hold their own names, so none was overwritten or swapped
        // with another.
        for (const QString& name : copies + lookAlikes) {
            if (!removed.contains(name))
                QCOMPARE(readFile(dir.filePath(name)), name.toUtf8());
        }
    }

    // A backup that fails, is stopped or fails its verification: nothing removed, nothing
    // renamed, no copy left, whatever the number kept.
    void failedBackupTouchesNothing_data() {
        // In the rows with 1 kept there are already two old copies, so a pruning that ran despite
        // the failure would show.
        QTest::addColumn<int>("keep");
        QTest::addColumn<bool>("copyMadeFirst"); // the failure came after the last check
        QTest::newRow("off") << 0 << false;
        QTest::newRow("before the copy") << 1 << false;
        QTest::newRow("after the copy") << 1 << true;
        QTest::newRow("after the copy, many kept") << 99 << true;
    }
    void failedBackupTouchesNothing() {
        QFETCH(int, keep);
        QFETCH(bool, copyMadeFirst);
        QTemporaryDir dir;
        const QString backup = dir.filePath("Famille.FBK");
        const QStringList copies = {"Famille_2026-12-01_080000.FBK", "Famille_2025-12-31_235959.FBK"};
        createFiles(dir.path(), copies + lookAlikes);
        createFiles(dir.path(), {"Famille_2026-12-01_080000.FBK.json", "Famille_2025-12-31_235959.FBK.json"});
        writeFile(backup, "la sauvegarde d'hier");
        writeFile(backuprecord::recordPath(backup), "la fiche d'hier");
        // Listed before DatedCopies does anything, as the state to come back to.
        const QStringList before = filesIn(dir.path());

        datedcopies::DatedCopies dated(backup, datedcopies::Keeping::newest(keep));
        // Without this step finish() has no copy to take back and must still leave the folder
        // alone.
        if (copyMadeFirst) {
            QCOMPARE(dated.keepPrevious(), QString());
            QCOMPARE(filesIn(dir.path()).size(), before.size() + 2); // the copy and its record
        }
        // After a failure finish() withdraws the copy and the record made by keepPrevious(),
        // prunes nothing and has nothing to log.
        QCOMPARE(dated.finish(false, false), QStringList());
        QCOMPARE(filesIn(dir.path()), before);
        QCOMPARE(readFile(backup), QByteArray("la sauvegarde d'hier"));
        QCOMPARE(readFile(backuprecord::recordPath(backup)), QByteArray("la fiche d'hier"));
    }

    // A record left under the copy's name (its backup removed by hand) is not the new copy's:
    // a previous backup without record makes a copy without record.
    void staleRecordIsNotTheCopys() {
        QTemporaryDir dir;
        const QString backup = dir.filePath("Famille.FBK");
        writeFile(backup, "la sauvegarde d'hier");
        // This gives the copy exactly the name under which the stale record below is waiting.
        setModified(backup, at("2026-12-16_210405"));
        writeFile(dir.filePath("Famille_2026-12-16_210405.FBK.json"), "la fiche d'une autre");

        datedcopies::DatedCopies dated(backup, datedcopies::Keeping::newest(5));
        QCOMPARE(dated.keepPrevious(), QString());
        // keepPrevious() itself must clear the stale record: finish() has not run yet. Left there,
        // it would describe the bytes of another backup.
        QCOMPARE(filesIn(dir.path()), (QStringList{"Famille.FBK", "Famille_2026-12-16_210405.FBK"}));
    }

    // A copy of the same second exists already (a copy the user made, or the previous run's):
    // it is never written over; the previous backup is kept under the next occurrence.
    void nameTakenIsNeverWrittenOver() {
        QTemporaryDir dir;
        const QString backup = dir.filePath("Famille.FBK");
        writeFile(backup, "la sauvegarde d'hier");
        const QDateTime when = at("2026-12-16_210405");
        setModified(backup, when);
        const QString taken = dir.filePath("Famille_2026-12-16_210405.FBK");
        writeFile(taken, "déjà là");

        // The limit of 5 leaves room for both copies, so the result depends on naming alone.
        datedcopies::DatedCopies dated(backup, datedcopies::Keeping::newest(5));
        QCOMPARE(dated.keepPrevious(), QString());
        QCOMPARE(readFile(taken), QByteArray("déjà là"));
        // The second copy of one second is numbered "-2"; "-1" and "-100" are among the
        // look-alikes and are not taken for copies.
        QCOMPARE(readFile(dir.filePath("Famille_2026-12-16_210405-2.FBK")),
                 QByteArray("la sauvegarde d'hier"));
    }

    // Whatever the rule: a copy kept for good and a copy whose bytes are no longer its record's
    // are never removed and take no place of those kept; the calendar removes nothing after a
    // backup that was not verified.
    void rulesSpareKeptAndDamagedCopies_data() {
        QTest::addColumn<bool>("byCalendar");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QStringList>("copies"); // "<days ago> <HHmmss> [keep|damaged]", oldest first
        QTest::addColumn<QList<int>>("removed"); // indexes into copies
        QTest::addColumn<int>("damagedLines");

        // The limit is 1 in the rows by count. The copy of 40 days ago is outside the count, so
        // the one of 20 days ago takes the place and the one of 30 days ago, index 1, goes.
        QTest::newRow("count: kept for good takes no place")
            << false << true << QStringList{"40 100000 keep", "30 100000", "20 100000"} << QList<int>{1} << 0;
        QTest::newRow("count: damaged stays, and is said")
            << false << true << QStringList{"40 100000 damaged", "30 100000", "20 100000"} << QList<int>{1}
            << 1;
        // The older of the two goes although the new backup was not verified: that condition
        // belongs to the calendar rule.
        QTest::newRow("count: unverified backup still prunes")
            << false << false << QStringList{"40 100000", "30 100000"} << QList<int>{0} << 0;
        // The two copies of 60 days ago are five minutes apart on one day, so they share a week
        // whatever day the test runs. The one of 10:05 holds it and the one of 10:00 goes.
        QTest::newRow("calendar: same week, the older goes")
            << true << true << QStringList{"60 100000", "60 100500", "2 100000"} << QList<int>{0} << 0;
        QTest::newRow("calendar: nothing goes after an unverified backup")
            << true << false << QStringList{"60 100000", "60 100500", "2 100000"} << QList<int>{} << 0;
        // The damaged copy is the newer of its week, but it cannot stand for it: the sound one of
        // 10:00 must stay, and so does the damaged one, with a line about it.
        QTest::newRow("calendar: a damaged copy does not hold its week")
            << true << true << QStringList{"60 100000", "60 100500 damaged"} << QList<int>{} << 1;
        QTest::newRow("calendar: kept for good does not hold its week")
            << true << true << QStringList{"60 100000", "60 100500 keep"} << QList<int>{} << 0;
    }
    void rulesSpareKeptAndDamagedCopies() {
        QFETCH(bool, byCalendar);
        QFETCH(bool, verified);
        QFETCH(QStringList, copies);
        QFETCH(QList<int>, removed);
        QFETCH(int, damagedLines);
        QTemporaryDir dir;
        const QString backup = dir.filePath("Famille.FBK");
        QStringList paths;
        for (const QString& description : copies) {
            const QStringList parts = description.split(' ');
            // Ages are counted back from today, so a row keeps the same place in the calendar
            // whenever the test runs.
            const QDateTime made(QDate::currentDate().addDays(-parts.at(0).toInt()),
                                 QTime::fromString(parts.at(1), "HHmmss"));
            const QString path = datedcopies::copyName(backup, made);
            const QByteArray bytes = "la sauvegarde du " + made.toString(Qt::ISODate).toUtf8();
            writeFile(path, bytes);
            // No verification is set, so an intact copy counts as never verified; that alone does
            // not spare it from removal.
            backuprecord::Record record;
            record.made = made;
            record.size = bytes.size();
            // Hashed before any damage is done below: the record must describe the good bytes for
            // the change to be seen.
            record.sha256 = backuprecord::sha256Of(path);
            record.keep = parts.contains("keep");
            QCOMPARE(backuprecord::write(path, record), QString());
            if (parts.contains("damaged")) {
                QByteArray flipped = bytes;
                // The byte at index 3 is the 's' of "sauvegarde", 0x73, which becomes 0x72. The
                // size is unchanged, so the hash has to be compared to notice it.
                flipped[3] = char(flipped.at(3) ^ 0x01);
                writeFile(path, flipped);
            }
            // Kept in the order of copies, so that the indexes in removed apply to it.
            paths << path;
        }
        writeFile(backup, "la nouvelle sauvegarde");

        // Left at its default values, so the calendar rows depend on those defaults.
        keepingplan::Settings calendar;
        datedcopies::DatedCopies dated(backup, byCalendar ? datedcopies::Keeping::byThe(calendar)
                                                          : datedcopies::Keeping::newest(1));
        // keepPrevious() is not called here, so no new copy enters the count and finish() is
        // tested for its pruning alone.
        const QStringList lines = dated.finish(true, verified);

        // A copy and its record stay or go together; a record left alone could later be taken for
        // that of another backup.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const bool gone = removed.contains(int(i));
            QCOMPARE(QFileInfo::exists(paths.at(i)), !gone);
            QCOMPARE(QFileInfo::exists(backuprecord::recordPath(paths.at(i))), !gone);
        }
        QCOMPARE(lines.filter("est endommagée").size(), damagedLines);
        QCOMPARE(lines.filter("Ancienne sauvegarde supprimée").size(), removed.size());
        // The line must appear in the one case where the calendar held back, and be absent in the
        // others, including an unverified backup pruned by count.
        QCOMPARE(lines.contains("Aucune ancienne sauvegarde supprimée : la nouvelle n'a pas été vérifiée."),
                 byCalendar && !verified);
    }

    // Links are not followed and folders are not files: neither is ever removed.
    void onlyPlainFilesAreRemoved() {
        QTemporaryDir dir;
        const QString backup = dir.filePath("Famille.FBK");
        const QString elsewhere = dir.filePath("ailleurs.txt");
        writeFile(elsewhere, "un fichier de l'utilisateur");
        // The link has a valid copy name and leads to a file of the user's, so its name alone
        // would let it through. The same goes for the folder below.
        QVERIFY(QFile::link(elsewhere, dir.filePath("Famille_2020-01-01_000000.FBK")));
        QVERIFY(QDir(dir.path()).mkdir("Famille_2020-01-02_000000.FBK"));
        createFiles(dir.path(), {"Famille_2020-01-03_000000.FBK", "Famille_2020-01-04_000000.FBK"});

        // The result holds full paths, oldest first. The backup itself does not exist here: its
        // name is enough to find its copies.
        QCOMPARE(datedcopies::copiesOf(backup), (QStringList{dir.filePath("Famille_2020-01-03_000000.FBK"),
                                                             dir.filePath("Famille_2020-01-04_000000.FBK")}));
        QCOMPARE(readFile(elsewhere), QByteArray("un fichier de l'utilisateur"));
    }
};

// As these tests need files and no windows, a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestDatedCopies)
#include "test_datedcopies.moc"
