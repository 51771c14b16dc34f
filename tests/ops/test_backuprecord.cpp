// The record beside a backup: written and read back whatever the backup's name, never fatal when
// missing or damaged, and a verdict that calls a backup verified only while its bytes are those
// the record was written for.
#include "ops/backuphistory.h"
#include "ops/backuprecord.h"
#include "tests/support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace backuprecord;

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

// Hashes the whole array in memory and gives 64 lower-case hex digits. It goes through neither
// sha256Of nor sha256Meanwhile, so the sha256 test can measure both against it.
QString shaOfBytes(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A verified record of the file at path as it is now.
Record verifiedRecordOf(const QString& path) {
    // The file must already be on disk: size and hash are taken from its present bytes. Write the
    // file, call this, then change the file if the test needs a stale record; in another order the
    // record describes the wrong bytes.
    Record record;
    // A local time without a zone, like the verification's below, so the hour expected in a
    // verdict's text is the same wherever the test runs.
    record.made = QDateTime(QDate(2026, 12, 17), QTime(21, 4, 5));
    record.database = QStringLiteral("/home/marie/Généalogie/Famille « été ».fdb");
    record.way = QStringLiteral("services");
    // One read serves both size and hash, so the two describe the same bytes.
    const QByteArray bytes = readFile(path);
    record.size = bytes.size();
    record.sha256 = shaOfBytes(bytes);
    record.formatVersion = 10;
    record.engineVersion = QStringLiteral("3.0.11");
    record.rows = RowCounts{{QStringLiteral("INDIVIDU"), 12}, {QStringLiteral("T_VERSION_BASE"), 1}};
    Verification verification;
    verification.when = QDateTime(QDate(2026, 12, 17), QTime(21, 6, 0));
    verification.good = true;
    // The counts agree with rows above, as they must for a verdict that is good; a test that wants
    // a bad one changes good and reason afterwards.
    verification.tables[QStringLiteral("INDIVIDU")] = {12, 12};
    verification.tables[QStringLiteral("T_VERSION_BASE")] = {1, 1};
    verification.online = true;
    verification.headerRead = true;
    record.verification = verification;
    return record;
}

} // namespace

// The tests work on real files in a temporary folder. Typically a test writes a backup, puts a
// record beside it with write(), setKeep() or raw bytes, then asks read() what was stored and
// verdictOf() what it is worth now. Functions that return a QString report success with an empty
// one and a failure with its message, hence the many comparisons with QString().
class TestBackupRecord : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Assigning a new
    // QTemporaryDir destroys the previous one and its files, so a row starts in an empty folder
    // and whole listings can be compared.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Every field comes back as written, the record sits beside the backup under its name with
    // ".json", and it is UTF-8 JSON that another program can read.
    void writtenAndReadBack_data() {
        // The two columns are independent; both values of keep appear, so a flag that was dropped
        // or stuck at its default would show.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keep");
        QTest::newRow("plain") << "Famille.FBK" << false;
        QTest::newRow("accents and blanks") << "Généalogie de l'aïeule été 1870.FBK" << true;
        QTest::newRow("quotes") << "Famille \"Dupont\" « copie ».fbk" << false;
        QTest::newRow("no extension, leading dot") << ".Famille" << true;
    }
    void writtenAndReadBack() {
        QFETCH(QString, name);
        QFETCH(bool, keep);
        const QString backup = path(name);
        // These 14 bytes are not a real backup: the record functions treat the file as plain
        // bytes.
        writeFile(backup, "une sauvegarde");
        Record record = verifiedRecordOf(backup);
        record.keep = keep;
        QCOMPARE(write(backup, record), QString());
        // The complete listing is compared, so a working file left behind by write() would fail
        // here. The row ".Famille" passes only because filesIn also lists names with a leading
        // dot.
        QCOMPARE(filesIn(folder()), (QStringList{name, name + ".json"}));

        // A read has three outcomes: a record and no problem, neither of them when there is no
        // record file, or a problem without record when the file is damaged. That is why both
        // members are checked.
        const ReadResult back = read(backup);
        QVERIFY(back.problem.isEmpty());
        QVERIFY(back.record.has_value());
        // QDateTime equality compares moments, so it does not matter in which offset the time was
        // stored.
        QCOMPARE(back.record->made, record.made);
        QCOMPARE(back.record->database, record.database);
        QCOMPARE(back.record->way, record.way);
        QCOMPARE(back.record->size, record.size);
        QCOMPARE(back.record->sha256, record.sha256);
        QCOMPARE(back.record->formatVersion, record.formatVersion);
        QCOMPARE(back.record->engineVersion, record.engineVersion);
        QCOMPARE(back.record->rows, record.rows);
        QCOMPARE(back.record->keep, keep);
        QVERIFY(back.record->verification.has_value());
        QCOMPARE(back.record->verification->when, record.verification->when);
        QVERIFY(back.record->verification->good);
        QVERIFY(back.record->verification->online);
        QVERIFY(back.record->verification->headerRead);
        QCOMPARE(back.record->verification->tables.value("INDIVIDU").written, 12);
        QCOMPARE(back.record->verification->tables.value("INDIVIDU").restored, 12);

        // The file is parsed here without read(). A key renamed in both write() and read() would
        // still pass the comparisons above, but would make existing records unreadable; the
        // literal keys and the word "bonne" catch that.
        const QJsonObject json = QJsonDocument::fromJson(readFile(recordPath(backup))).object();
        QCOMPARE(json.value("database").toString(), record.database);
        QCOMPARE(json.value("verification").toObject().value("verdict").toString(), QStringLiteral("bonne"));
        // The time with its offset: a record read in another time zone still says when.
        QVERIFY2(json.value("made").toString().contains(QRegularExpression("([+-]\\d\\d:\\d\\d|Z)$")),
                 qPrintable(json.value("made").toString()));
    }

    // The database's state comes back to the nanosecond; one that is not whole is no state (the
    // database then counts as changed), and the rest of the record is still read. Setting
    // "Conserver" keeps it.
    void databaseState_data() {
        // In the rows below "%1" stands for a well-formed SHA-256, filled in by the test, so a row
        // spoils one field and leaves the others good.
        QTest::addColumn<QByteArray>("written"); // the JSON of databaseState; empty: as written
        QTest::addColumn<bool>("kept");
        QTest::newRow("as written") << QByteArray() << true;
        QTest::newRow("before 1970")
            << QByteArray(R"({"size": 7, "modified": "1969-12-31T23:59:59.000000001Z", "sha256": "%1"})")
            << true;
        // A time in whole seconds is refused: without the fraction it could not be told from
        // another change within the same second.
        QTest::newRow("no nanoseconds")
            << QByteArray(R"({"size": 7, "modified": "2026-12-17T20:04:05Z", "sha256": "%1"})") << false;
        QTest::newRow("no time") << QByteArray(R"({"size": 7, "sha256": "%1"})") << false;
        QTest::newRow("short SHA-256")
            << QByteArray(R"({"size": 7, "modified": "2026-12-17T20:04:05.123456789Z", "sha256": "ab"})")
            << false;
        // The number 7 would be accepted; the text "7" is not converted.
        QTest::newRow("size as text")
            << QByteArray(R"({"size": "7", "modified": "2026-12-17T20:04:05.123456789Z", "sha256": "%1"})")
            << false;
        QTest::newRow("negative size")
            << QByteArray(R"({"size": -1, "modified": "2026-12-17T20:04:05.123456789Z", "sha256": "%1"})")
            << false;
        // A bare JSON string in place of the object: the state is dropped, without making the
        // record unreadable.
        QTest::newRow("not an object") << QByteArray(R"("inchangée")") << false;
    }
    void databaseState() {
        QFETCH(QByteArray, written);
        QFETCH(bool, kept);
        const QString backup = path("Famille.FBK");
        writeFile(backup, "une sauvegarde");
        Record record = verifiedRecordOf(backup);
        // 64 characters, the length of a SHA-256 in hex; a shorter text is refused, as the "short
        // SHA-256" row shows.
        const QString sha = QString(64, QLatin1Char('c'));
        // The time is in nanoseconds since 1970: 1797537845 seconds is 2026-12-17T20:04:05Z, and
        // 123456789 is the fraction. A double near this size moves in steps of 256, so a JSON
        // number read as a double would lose the last digits; the text form checked below keeps
        // them.
        record.databaseState = databasefingerprint::Fingerprint{7, 1797537845123456789, sha};
        QCOMPARE(write(backup, record), QString());
        // A complete record is written first and a single field is then swapped in the file, so
        // that a refused state can be blamed on that field alone.
        if (!written.isEmpty()) {
            QJsonObject json = QJsonDocument::fromJson(readFile(recordPath(backup))).object();
            // QJsonDocument::fromJson is given an array because a bare string, as in the last row,
            // is not a document of its own for it in many Qt versions; at(0) takes the value back
            // out. replace() changes the local copy of written, which stays non-empty, so the
            // tests of isEmpty() below still choose the right branch.
            json.insert(
                "databaseState",
                QJsonDocument::fromJson("[" + written.replace("%1", sha.toLatin1()) + "]").array().at(0));
            writeFile(recordPath(backup), QJsonDocument(json).toJson());
        }
        const std::optional<Record> back = read(backup).record;
        QVERIFY(back);
        // This is the backup's own hash, not the one inside the state: it shows the rest of the
        // record survived a refused state.
        QCOMPARE(back->sha256, record.sha256);
        QCOMPARE(back->databaseState.has_value(), kept);
        if (written.isEmpty()) {
            QCOMPARE(*back->databaseState, *record.databaseState);
            QCOMPARE(QJsonDocument::fromJson(readFile(recordPath(backup)))
                         .object()
                         .value("databaseState")
                         .toObject()
                         .value("modified")
                         .toString(),
                     QStringLiteral("2026-12-17T20:04:05.123456789Z"));
            // setKeep rewrites the record file, so a field it failed to carry over, or rounded on
            // the way, would be lost here.
            QCOMPARE(setKeep(backup, true), QString());
            QCOMPARE(read(backup).record->databaseState, record.databaseState);
        } else if (kept) {
            // One nanosecond after 23:59:59 on the last day of 1969 is one second before zero plus
            // one: -1000000000 + 1 = -999999999. Adding the fraction with the wrong sign would
            // give -1000000001.
            QCOMPARE(back->databaseState->modifiedNs, qint64(-999999999));
        }
    }

    // A bad verdict keeps its French reason.
    void badVerdictKeepsItsReason() {
        const QString backup = path("Famille.FBK");
        writeFile(backup, "une sauvegarde");
        Record record = verifiedRecordOf(backup);
        record.verification->good = false;
        record.verification->reason = QStringLiteral("les tables n'ont pas le même nombre de lignes.");
        QCOMPARE(write(backup, record), QString());
        const ReadResult back = read(backup);
        // QVERIFY leaves the function when it fails, so the dereferences below are reached with
        // both optionals filled.
        QVERIFY(back.record && back.record->verification);
        QVERIFY(!back.record->verification->good);
        QCOMPARE(back.record->verification->reason, record.verification->reason);
        // The backup's bytes have not changed since the record was written, so this state comes
        // from the stored verdict and not from a comparison of hashes.
        QCOMPARE(int(verdictOf(backup).state), int(State::FoundBad));
    }

    // Having no record is an ordinary case, not an error: the problem stays empty, unlike in
    // damagedRecord, though both end as never verified.
    void missingRecord() {
        const QString backup = path("Famille.FBK");
        writeFile(backup, "une sauvegarde");
        const ReadResult back = read(backup);
        QVERIFY(!back.record);
        QVERIFY(back.problem.isEmpty());
        const Verdict verdict = verdictOf(backup);
        QCOMPARE(int(verdict.state), int(State::NeverVerified));
        QCOMPARE(verdict.text, QStringLiteral("jamais vérifiée"));
    }

    // Whatever is found under the record's name, the backup is still a backup: never verified,
    // with the reason in French.
    void damagedRecord_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("\x00\xff\xfe garbage", 14) << false;
        QTest::newRow("cut short") << QByteArray("{\"recordVersion\": 1, \"sha256\": \"ab") << false;
        QTest::newRow("an array") << QByteArray("[1, 2, 3]") << false;
        // Sound JSON with the right size, 14, and a good verdict. It is still refused, because
        // without the hash nothing ties that verdict to the bytes of the backup.
        QTest::newRow("no SHA-256") << QByteArray(
                                           "{\"size\": 14, \"verification\": {\"verdict\": \"bonne\"}}")
                                    << false;
        // A folder under the record's name cannot be read as a file; content is not used for this
        // row.
        QTest::newRow("a folder") << QByteArray() << true;
    }
    void damagedRecord() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        const QString backup = path("Famille.FBK");
        writeFile(backup, "une sauvegarde");
        // The fetched bool hides the method of the same name, hence this-> in the branch that
        // makes the folder.
        if (folder)
            QVERIFY(QDir(this->folder()).mkdir("Famille.FBK.json"));
        else
            writeFile(recordPath(backup), content);
        // The problem must be told even though the verdict is the same as for a missing record;
        // otherwise the user could not know that a record existed.
        const ReadResult back = read(backup);
        QVERIFY(!back.record);
        QVERIFY2(back.problem.contains(QStringLiteral("illisible")), qPrintable(back.problem));
        QCOMPARE(int(verdictOf(backup).state), int(State::NeverVerified));
    }

    // Verified only while the bytes are those of the record: one byte flipped, the backup
    // replaced by another tool, a record written before the backup took its name.
    void verdict_data() {
        // The column now holds the bytes found when the verdict is asked for; the record is
        // written for the original ones in every row.
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        const QByteArray made = "une sauvegarde de 28 octets!";
        // The date and hour come from the verification's time, 21:06:00, and not from made, which
        // is 21:04:05.
        QTest::newRow("as made") << made << true << int(State::Verified)
                                 << QString("vérifiée le 17/12/2026 à 21:06");
        QByteArray flipped = made;
        // The byte at index 10 is the second 'a' of "sauvegarde", 0x61, which becomes 0x60. The
        // length stays 28, so comparing sizes would miss it and the hash has to be compared.
        flipped[10] = char(flipped[10] ^ 0x01);
        QTest::newRow("one flipped byte")
            << flipped << true << int(State::Modified) << QString("modifiée depuis sa vérification");
        QTest::newRow("replaced by another tool")
            << QByteArray("une autre sauvegarde, plus longue") << true << int(State::Modified)
            << QString("modifiée depuis sa vérification");
        QTest::newRow("never verified, unchanged")
            << made << false << int(State::NeverVerified) << QString("jamais vérifiée");
        // The state is the same as for a verified backup that changed, but the text differs, since
        // there was no verification to speak of.
        QTest::newRow("never verified, changed")
            << flipped << false << int(State::Modified) << QString("modifiée depuis qu'elle a été faite");
    }
    void verdict() {
        QFETCH(QByteArray, now);
        QFETCH(bool, verified);
        QFETCH(int, state);
        QFETCH(QString, text);
        const QString backup = path("Famille.FBK");
        // This must be the same text as made in verdict_data; if one is edited alone, the
        // unchanged rows come out as modified.
        writeFile(backup, "une sauvegarde de 28 octets!");
        Record record = verifiedRecordOf(backup);
        // The size and hash stay in the record, so a change can still be found in a backup that
        // was never verified.
        if (!verified)
            record.verification.reset();
        QCOMPARE(write(backup, record), QString());
        // The bytes are replaced after write(), which leaves a record describing the old ones. For
        // the unchanged rows the same bytes are written again: a newer file time alone must not
        // count as a change.
        writeFile(backup, now);
        const Verdict verdict = verdictOf(backup);
        QCOMPARE(int(verdict.state), state);
        QCOMPARE(verdict.text, text);
    }

    // The streamed hash is SHA-256: known values, and a file larger than any read.
    void sha256_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("abc") << QByteArray("abc");
        // The length is odd, so whatever power of two a reader uses as its block, the last read is
        // a partial one that must be hashed at its true length.
        QByteArray large(9 * 1024 * 1024 + 7, '\0');
        // The product goes up to about 75 billion, beyond 32 bits; i is a qsizetype, so it is
        // computed in 64 bits on a 64-bit platform. The first bytes are 0x00, 0xDD and 0xBB.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 7919) >> 3);
        QTest::newRow("9 MB") << large;
    }
    void sha256() {
        QFETCH(QByteArray, content);
        const QString file = path("f");
        writeFile(file, content);
        QCOMPARE(sha256Of(file), shaOfBytes(content));
        QCOMPARE(sha256Meanwhile(file), shaOfBytes(content));
        // A fixed digest for one row, since shaOfBytes alone would only compare Qt's hash with
        // itself if the tested functions use it too.
        if (content == "abc")
            QCOMPARE(sha256Of(file),
                     QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
    void sha256OfMissingFile() {
        QString problem;
        // A failure gives an empty string and a message naming the file. That cannot be confused
        // with an empty file, whose hash is a full 64 digits, as the "empty" row checks.
        QCOMPARE(sha256Of(path("absent"), &problem), QString());
        QVERIFY2(problem.contains(path("absent")), qPrintable(problem));
    }

    // A copy takes the record's bytes; a backup without record leaves none under the copy's
    // name, even a stale one; remove takes the record only.
    void copyAndRemove() {
        const QString backup = path("Famille.FBK");
        const QString copyName = path("Famille_2026-12-16_210405.FBK");
        writeFile(backup, "une sauvegarde");
        // copy() deals with records alone, so the test makes the second backup itself. Its bytes
        // are the same as the first's, which is why the copied record gives it the verdict
        // Verified.
        writeFile(copyName, "une sauvegarde");
        QCOMPARE(write(backup, verifiedRecordOf(backup)), QString());
        QCOMPARE(copy(backup, copyName), QString());
        QCOMPARE(readFile(recordPath(copyName)), readFile(recordPath(backup)));
        QCOMPARE(int(verdictOf(copyName).state), int(State::Verified));

        QVERIFY(remove(backup));
        QCOMPARE(filesIn(folder()), (QStringList{"Famille.FBK", "Famille_2026-12-16_210405.FBK",
                                                 "Famille_2026-12-16_210405.FBK.json"}));
        // The source has just lost its record, while the target still has one from the first call.
        // Leaving it there would vouch for a backup it was not written for, so success here means
        // the target has none either.
        QCOMPARE(copy(backup, copyName), QString());
        QCOMPARE(filesIn(folder()), (QStringList{"Famille.FBK", "Famille_2026-12-16_210405.FBK"}));
        // There is no record left at this point: removing nothing counts as success.
        QVERIFY(remove(backup));
    }

    // "Conserver" on a backup without record gives it one with its bytes as they are, so that a
    // later change is found; "Ne plus conserver" keeps the rest of a record as it was.
    void keepMarksAndLeavesTheRest() {
        const QString bare = path("Famille_2026-12-16_210405.FBK");
        writeFile(bare, "une copie sans fiche");
        // There is no record to mark yet, so setKeep must hash the backup and write a new one.
        QCOMPARE(setKeep(bare, true), QString());
        const std::optional<Record> made = read(bare).record;
        QVERIFY(made && made->keep);
        QCOMPARE(made->sha256, shaOfBytes("une copie sans fiche"));
        // A record made for the mark alone carries no verification, so keeping a backup does not
        // make it look verified.
        QCOMPARE(int(verdictOf(bare).state), int(State::NeverVerified));
        // Same length, with the last letter changed from 'e' to 'E': the hash taken by setKeep is
        // what reveals it.
        writeFile(bare, "une copie sans fichE");
        QCOMPARE(int(verdictOf(bare).state), int(State::Modified));

        const QString verified = path("Famille.FBK");
        writeFile(verified, "une sauvegarde");
        QCOMPARE(write(verified, verifiedRecordOf(verified)), QString());
        // Marked and unmarked in turn, so the record goes through two rewrites before its
        // verification and row counts are checked.
        QCOMPARE(setKeep(verified, true), QString());
        QCOMPARE(setKeep(verified, false), QString());
        const std::optional<Record> unmarked = read(verified).record;
        QVERIFY(unmarked && !unmarked->keep);
        QCOMPARE(int(verdictOf(verified).state), int(State::Verified));
        QCOMPARE(unmarked->rows, verifiedRecordOf(verified).rows);

        // Without a backup there is nothing to hash: the call reports a problem and must not leave
        // a record on its own.
        QVERIFY(!setKeep(path("absente.FBK"), true).isEmpty());
        QVERIFY(!QFileInfo::exists(recordPath(path("absente.FBK"))));
    }

    // The list of a backup's backups: the backup, then its copies newest first, each dated by
    // its record, else by its name; a damaged record is said, never fatal.
    void historyOfOneBackup() {
        // The current backup has a good record, the copy of 10 December a damaged one and the copy
        // of 1 December none, so the three entries cover the three outcomes of a read.
        const QString backup = path("Famille.FBK");
        writeFile(backup, "une sauvegarde");
        QCOMPARE(write(backup, verifiedRecordOf(backup)), QString());
        writeFile(path("Famille_2026-12-01_080000.FBK"), "la plus ancienne");
        writeFile(path("Famille_2026-12-10_080000.FBK"), "une copie");
        writeFile(recordPath(path("Famille_2026-12-10_080000.FBK")), "{ pas une fiche");
        // It has the right date form but another base name, so it must stay out of the list.
        writeFile(path("Autre_2026-12-11_080000.FBK"), "pas de cette sauvegarde");

        const QList<backuphistory::Entry> entries = backuphistory::entriesOf(backup);
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries.at(0).current);
        // The date comes from the record. The file itself was written a moment ago, so falling
        // back on its time would fail.
        QCOMPARE(entries.at(0).made, verifiedRecordOf(backup).made);
        QCOMPARE(entries.at(1).path, path("Famille_2026-12-10_080000.FBK"));
        QVERIFY(!entries.at(1).record);
        QVERIFY(!entries.at(1).recordProblem.isEmpty());
        // The damaged record gives no date, so the stamp in the name is used: 2026-12-10_080000
        // reads as 8:00 local time.
        QCOMPARE(entries.at(1).made, QDateTime(QDate(2026, 12, 10), QTime(8, 0)));
        QCOMPARE(entries.at(2).path, path("Famille_2026-12-01_080000.FBK"));
        // "la plus ancienne" is 16 bytes; the size is known although this copy has no record to
        // tell it.
        QCOMPARE(entries.at(2).size, qint64(16));
        QVERIFY(!entries.at(2).current);

        QVERIFY(backuphistory::entriesOf(path("absente.FBK")).isEmpty());
    }

private:
    // Builds the name and creates nothing, so it also serves for files that must be absent. It
    // depends on init() having set m_dir.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString folder() const { return m_dir->path(); }

    // Held by pointer because a QTemporaryDir cannot be assigned, while init() needs a new one for
    // each run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestBackupRecord)
#include "test_backuprecord.moc"
