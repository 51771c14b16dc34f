// The backup and restore jobs without any window: a recording front end answers their questions,
// raises the stop at each phase and keeps what they report, against the real in-process engine.
// The program links no widget library here: the jobs need none.
#include "driver/ibdatabase.h"
#include "localdb/backupheader.h"
#include "localdb/stoprequest.h"
#include "ops/backupjob.h"
#include "ops/backuprecord.h"
#include "ops/backupverification.h"
#include "ops/datedcopies.h"
#include "ops/failurereason.h"
#include "ops/outcomeline.h"
#include "ops/restorejob.h"
#include "ops/verifyfilejob.h"
#include "resources/u_restorestrings.h"
#include "settings/usersettings.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Answer = OperationReport::Answer;
using Kind = OperationReport::Question::Kind;
using Status = OperationResult::Status;

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

// Keeps everything a job reports, answers its question as told, and raises the stop when the
// job reaches `stopAt`.
class RecordingReport : public OperationReport {
public:
    // Each value but Never names the callback in which the stop is raised: begins(), the sink
    // given by toolLog(), or verificationBegins(). Never is the default, so a report that is told
    // nothing lets its job run to the end.
    enum class Phase { Never, Begins, FirstToolLine, Verification };

    // Yes unless a test sets otherwise, so the job passes its question and the test looks at what
    // comes after.
    Answer answer = Answer::Yes;
    Phase stopAt = Phase::Never;

    QStringList lines;
    QStringList toolLines;
    QStringList errors;
    QList<Question> questions;
    // Counters rather than flags: the tests compare them with 0 or 1, so a phase announced twice
    // fails as surely as one not announced.
    int begun = 0;
    int ended = 0;
    int verifications = 0;

    // What happens meanwhile, as each line comes.
    std::function<void(const QString&)> whileLine;

    // The text is kept before the hook runs, and the hook runs inside the job's own call: the job
    // goes on only once it has returned. databaseInUseIsTriedAgain() relies on this to release the
    // database between two tries.
    void line(const QString& text) override {
        lines << text;
        if (whileLine)
            whileLine(text);
    }
    // The sink captures this report, so the report has to outlive the sink. With FirstToolLine the
    // stop is raised at the first line and raised again at later ones, which changes nothing for a
    // stop already asked for.
    LogSink toolLog() override {
        return LogSink([this](const QString& text) {
            toolLines << text;
            if (stopAt == Phase::FirstToolLine)
                m_stop.raise();
        });
    }
    void error(const QString& text) override { errors << text; }
    // The question is stored before the answer is given, so a question answered no, or by nobody,
    // is still counted.
    Answer ask(const Question& question) override {
        questions << question;
        return answer;
    }
    void begins() override {
        ++begun;
        if (stopAt == Phase::Begins)
            m_stop.raise();
    }
    void ends(const OperationResult&) override { ++ended; }
    // The job gets a pointer to the member, so the report must live as long as the run. Nothing
    // here lowers the stop again: a test takes a new report for each run.
    StopRequest* stopRequest() override { return &m_stop; }
    void verificationBegins(int) override {
        ++verifications;
        if (stopAt == Phase::Verification)
            m_stop.raise();
    }

private:
    StopRequest m_stop;
};

} // namespace

// Qt Test calls init() before each test function and again before each of its data rows, so every
// row starts from a new folder holding only famille.fdb. The settings folder is shared by the
// whole run, and the journal in it grows from test to test: the tests read its last line or
// compare it with its earlier text.
class TestJobs : public QObject {
    Q_OBJECT

private slots:
    // Called once, before the first init(). The environment has to be set here, before a job first
    // asks for the settings folder, or the journal of these runs would be written among the user's
    // own settings.
    void initTestCase() {
        // The journal goes to a settings folder of the test's own.
        QVERIFY(m_home.isValid());
        // Both variables are set because XDG_CONFIG_HOME, when present, takes precedence over the
        // .config folder under HOME: with HOME alone, a value inherited from the session would
        // still win.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/.config")));
        // Takes the desktop session's bus address out of the environment of this process and of
        // those it starts.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void init() {
        // The assignment destroys the folder of the previous row, and its files with it, once the
        // new one exists.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // The fixtures return an empty text for success and the problem otherwise. Comparing with
        // QString() rather than testing isEmpty() makes a failed run print that problem.
        QCOMPARE(fixtures::createLignoramaDatabase(path("famille.fdb")), QString());
    }

    // A backup that is made: its lines, one question, its end, and the journal.
    void backupMade() {
        RecordingReport report;
        // The sauvegardes folder does not exist yet, since init() makes only the database: the job
        // has to create it on the way.
        const OperationResult result = backup(report, path("sauvegardes/famille.fbk"), true);
        // Scoped enums are compared as int throughout, which gives QCOMPARE a value it can print
        // when they differ.
        QCOMPARE(int(result.status), int(Status::Succeeded));
        QVERIFY(result.begun);
        QCOMPARE(report.questions.size(), 1);
        QCOMPARE(int(report.questions.first().kind), int(Kind::Backup));
        // No file stands at the destination, so the question must come without a warning.
        QVERIFY(report.questions.first().warning.isEmpty());
        QCOMPARE(report.begun, 1);
        QCOMPARE(report.ended, 1);
        QCOMPARE(report.verifications, 1);
        QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join('\n')));
        QVERIFY(report.lines.contains(QStringLiteral("Sauvegarde terminée.")));
        QVERIFY(report.lines.contains(QStringLiteral("Sauvegarde vérifiée.")));
        // The outcome line is the very last thing said: a message reported after it would fail
        // here.
        QCOMPARE(report.lines.last(), result.outcomeLine);
        QVERIFY(result.outcomeLine.startsWith(outcomeline::SuccessMark + QStringLiteral("Fichier : ")));
        QVERIFY(result.outcomeLine.endsWith(QStringLiteral("vérifiée : oui")));
        QVERIFY(!report.toolLines.isEmpty());
        // The exact list, not just the presence of the backup: a working file or a test-restored
        // database left behind would show as an extra name.
        QCOMPARE(filesIn(path("sauvegardes")), (QStringList{"famille.fbk", "famille.fbk.json"}));
        QCOMPARE(lastJournalOutcome(), QStringLiteral("réussie"));
    }

    // The record of a new backup says what it is and, when verified, what proved it: the rows of
    // each table written and restored, the restored database online, the header read back.
    void backupRecord_data() {
        QTest::addColumn<bool>("verify");
        QTest::newRow("verified") << true;
        QTest::newRow("not verified") << false;
    }
    void backupRecord() {
        QFETCH(bool, verify);
        // Accents, spaces, guillemets and an apostrophe in one name, which must survive the trip
        // through the engine, the record's path and the reading back.
        const QString file = path("Généalogie « été » l'aïeule.fbk");
        // One second of slack, for a time kept in whole seconds: a backup made at 10:00:05.700 and
        // recorded as 10:00:05 would otherwise seem older than a start noted at 10:00:05.600.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        RecordingReport report;
        QCOMPARE(int(backup(report, file, verify).status), int(Status::Succeeded));

        // The result holds either a record or the problem met, so has_value() is checked before
        // the record is dereferenced.
        const backuprecord::ReadResult read = backuprecord::read(file);
        QVERIFY2(read.record.has_value(), qPrintable(read.problem));
        // A reference into `read`, not a copy: it is valid only as long as `read` is.
        const backuprecord::Record& record = *read.record;
        QVERIFY(record.made >= before && record.made <= QDateTime::currentDateTime());
        QCOMPARE(record.database, path("famille.fdb"));
        QCOMPARE(record.way, QStringLiteral("services"));
        QCOMPARE(record.size, QFileInfo(file).size());
        // The digest is computed here with Qt over the bytes of the file, not with backuprecord's
        // own function, so an error in that function could not hide itself.
        QCOMPARE(record.sha256,
                 QString::fromLatin1(
                     QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex()));
        QCOMPARE(record.formatVersion, backupheader::readBackupHeader(file)->formatVersion);
        QVERIFY(!record.keep);
        // The rows the backup wrote, verified or not: the database's own.
        backupverification::RowCounts counts;
        // Counted in the source database after the backup. Nothing writes to it in between, so the
        // numbers must equal those the backup recorded.
        QCOMPARE(backupverification::countRows(path("famille.fdb"), "SYSDBA", QString(), counts), QString());
        // With no table counted, the loop at the end would run zero times and prove nothing.
        QVERIFY(!counts.isEmpty());
        QCOMPARE(record.rows, counts);
        if (!verify) {
            // Without verification the record has no verification part at all, not one marked as
            // bad, and the verdict says so in words.
            QVERIFY(!record.verification);
            QCOMPARE(backuprecord::verdictOf(file).text, QStringLiteral("jamais vérifiée"));
            return;
        }
        QVERIFY(!record.engineVersion.isEmpty());
        QVERIFY(record.verification && record.verification->good);
        QVERIFY(record.verification->online && record.verification->headerRead);
        // The table names are compared first because value() gives a default entry for a missing
        // key: the loop alone would miss a table too many, and could take an absent table for an
        // empty one.
        QCOMPARE(record.verification->tables.keys(), counts.keys());
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            QCOMPARE(record.verification->tables.value(it.key()).written, it.value());
            QCOMPARE(record.verification->tables.value(it.key()).restored, it.value());
        }
        QCOMPARE(int(backuprecord::verdictOf(file).state), int(backuprecord::State::Verified));
    }

    // Each record follows its backup: the previous backup's into its dated copy, the new one's
    // in place of it, and away with a copy removed beyond the number kept.
    void recordsFollowTheirBackups() {
        const QString file = path("famille.fbk");
        QStringList records; // the main record after each backup
        // With one copy kept: round 0 leaves no copy; round 1 moves backup 0 and records[0] into a
        // dated copy; round 2 does the same with backup 1 and records[1], and removes the copy of
        // backup 0 together with its record.
        for (int round = 0; round < 3; ++round) {
            RecordingReport report;
            BackupJob job;
            job.database = path("famille.fdb");
            job.backupFile = file;
            // Only the first backup is verified, so the records differ in kind and a record
            // attached to the wrong backup gives a wrong verdict.
            job.verify = round == 0;
            job.keep.count = 1;
            QCOMPARE(int(job.run(report).status), int(Status::Succeeded));
            // Read now, because the next round moves this record away and writes another in its
            // place.
            records << QString::fromUtf8(readFile(backuprecord::recordPath(file)));
            const QStringList copies = datedcopies::copiesOf(file);
            QCOMPARE(copies.size(), round == 0 ? 0 : 1);
            QStringList expected{"famille.fbk", "famille.fbk.json", "famille.fdb"};
            if (round > 0) {
                // The copy of the backup before, with that backup's record.
                const QString copy = copies.first();
                expected << QFileInfo(copy).fileName() << QFileInfo(copy).fileName() + ".json";
                QCOMPARE(QString::fromUtf8(readFile(backuprecord::recordPath(copy))), records.at(round - 1));
                // The record holds the digest of the bytes, so a copy paired with another backup's
                // record would be judged Modified.
                QVERIFY(backuprecord::verdictOf(copy).state != backuprecord::State::Modified);
            }
            // The copy's name was appended at the end, while the folder's list is compared in
            // order.
            expected.sort();
            QCOMPARE(filesIn(folder()), expected);
            QVERIFY(backuprecord::verdictOf(file).state != backuprecord::State::Modified);
        }
        // After round 2 the remaining copy is that of backup 1, made without verification. A
        // verified state here would mean that backup 0's record had stayed.
        QCOMPARE(int(backuprecord::verdictOf(datedcopies::copiesOf(file).first()).state),
                 int(backuprecord::State::NeverVerified));
    }

    // Refused before anything begins, or the question answered no or by nobody: the file the
    // backup would replace is untouched, and only a refusal is recorded.
    void backupNotMade_data() {
        // The enums travel as int, a type QFETCH knows without registration; backupNotMade() casts
        // the answer back.
        QTest::addColumn<QString>("backupName");
        QTest::addColumn<QByteArray>("backupContent"); // empty: no such file
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // The content stays empty on purpose: the file in the way is the real database made by
        // init(), which must come out of the refusal unchanged.
        QTest::newRow("backup into the database itself")
            << "famille.fdb" << QByteArray() << int(Answer::Yes) << int(Status::Failed)
            << "la base de données elle-même";
        // An empty `said` marks the row where nothing may be said or recorded: declining is a
        // choice, not a failure.
        QTest::newRow("no to the question") << "lettre.fbk" << QByteArray("une lettre") << int(Answer::No)
                                            << int(Status::Declined) << QString();
        QTest::newRow("nobody to confirm a file of another kind")
            << "lettre.fbk" << QByteArray("une lettre") << int(Answer::NobodyToAsk) << int(Status::Failed)
            << "Sans fenêtre, ce fichier n'est pas remplacé";
    }
    void backupNotMade() {
        QFETCH(QString, backupName);
        QFETCH(QByteArray, backupContent);
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(QString, said);
        // Skipped for the database row, where writing would destroy the very file whose bytes are
        // compared afterwards.
        if (!backupContent.isEmpty())
            writeFile(path(backupName), backupContent);
        const QByteArray before = readFile(path(backupName));
        // Earlier tests have already written to the journal, so its whole text is kept: a declined
        // backup must leave it identical, not empty.
        const QString journalBefore = journal();

        RecordingReport report;
        report.answer = Answer(answer);
        const OperationResult result = backup(report, path(backupName), false);
        QCOMPARE(int(result.status), status);
        QVERIFY(!result.begun);
        QCOMPARE(report.begun, 0);
        QCOMPARE(readFile(path(backupName)), before);
        // A refusal goes through error() alone. The outcome line is set in the result, checked
        // below, but is not reported as a line.
        QVERIFY(report.lines.isEmpty());
        if (said.isEmpty()) {
            QVERIFY(report.errors.isEmpty());
            QCOMPARE(journal(), journalBefore);
            return;
        }
        QCOMPARE(report.errors.size(), 1);
        QVERIFY2(report.errors.first().contains(said), qPrintable(report.errors.first()));
        QCOMPARE(result.outcomeLine, outcomeline::failure(result.reason));
        QCOMPARE(lastJournalOutcome(), QStringLiteral("échec : ") + result.reason);
    }

    // A stop at any phase before the new backup is in place: the previous backup stays byte for
    // byte, nothing is left beside it, and the end is said as a stop, not as an error.
    void backupStopped_data() {
        // Listed in the order a run reaches them. In the last row the new backup has already been
        // written and only its verification is interrupted, yet the previous one must still be in
        // place.
        QTest::addColumn<int>("phase");
        QTest::newRow("as it begins") << int(RecordingReport::Phase::Begins);
        QTest::newRow("at the service's first line") << int(RecordingReport::Phase::FirstToolLine);
        QTest::newRow("in the verification") << int(RecordingReport::Phase::Verification);
    }
    void backupStopped() {
        QFETCH(int, phase);
        const QString file = path("famille.fbk");
        // Made by the fixture and not by the job, so the previous backup has no record or journal
        // line except what the test gives it.
        QCOMPARE(fixtures::gbakBackup(path("famille.fdb"), file), QString());
        const QByteArray previous = readFile(file);
        // Not a readable record, only bytes to recognise: the job has to put back or leave
        // whatever stood there, without needing to understand it.
        const QByteArray previousRecord = "la fiche de la sauvegarde précédente";
        writeFile(backuprecord::recordPath(file), previousRecord);

        RecordingReport report;
        report.stopAt = RecordingReport::Phase(phase);
        const OperationResult result = backup(report, file, true);
        QCOMPARE(int(result.status), int(Status::Stopped));
        // A stop has no outcome line: the last line reported is the common text for a stop, and
        // the status tells it from a failure.
        QVERIFY(result.outcomeLine.isEmpty());
        QCOMPARE(report.lines.last(), QString::fromUtf8(outcomeline::StoppedByUser));
        QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join('\n')));
        QCOMPARE(readFile(file), previous);
        QCOMPARE(readFile(backuprecord::recordPath(file)), previousRecord);
        // These three names exactly: no unfinished backup, no dated copy of the previous one, no
        // database from the interrupted verification.
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fbk.json", "famille.fdb"}));
        QCOMPARE(lastJournalOutcome(), QStringLiteral("arrêtée par l'utilisateur"));
    }

    // A failure gives its reason in French, on the outcome line and in the journal.
    void backupFails() {
        // Removing the source lets the job pass its question and begin, then fail. That is why
        // `begun` is true here, unlike in the refusals of backupNotMade().
        QVERIFY(QFile::remove(path("famille.fdb")));
        RecordingReport report;
        const OperationResult result = backup(report, path("famille.fbk"), false);
        // The expected text is asked of the same function the program uses, so the test checks
        // which cause was recognised rather than how it is worded.
        const QString reason = failurereason::frenchText(failurereason::Cause::DatabaseMissing,
                                                         failurereason::Operation::Backup);
        QCOMPARE(int(result.status), int(Status::Failed));
        QVERIFY(result.begun);
        QCOMPARE(result.reason, reason);
        QCOMPARE(report.lines.last(), outcomeline::failure(reason));
        QCOMPARE(report.errors.size(), 1);
        QCOMPARE(lastJournalOutcome(), QStringLiteral("échec : ") + reason);
        // Neither a partial backup nor a record is left, and the missing database has not been
        // created by the attempt to open it.
        QCOMPARE(filesIn(folder()), QStringList());
    }

    // A restore: into a new database; onto one that exists, moved aside when the answer allows
    // it; refused when nobody can allow it.
    void restore_data() {
        // In `files`, "*" stands for one more file whose name the test does not fix: the old
        // database once moved aside.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("new database") << false << int(Answer::Yes) << int(Status::Succeeded)
                                      << QStringList{"famille.fbk", "famille.fdb", "nouvelle.fdb"};
        QTest::newRow("existing, set aside")
            << true << int(Answer::Yes) << int(Status::Succeeded)
            << QStringList{"famille.fbk", "famille.fdb", "nouvelle.fdb", "*"};
        QTest::newRow("existing, nobody to allow it")
            << true << int(Answer::NobodyToAsk) << int(Status::Failed)
            << QStringList{"famille.fbk", "famille.fdb", "nouvelle.fdb"};
        QTest::newRow("no to the question")
            << false << int(Answer::No) << int(Status::Declined) << QStringList{"famille.fbk", "famille.fdb"};
    }
    void restore() {
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(QStringList, files);
        QCOMPARE(fixtures::gbakBackup(path("famille.fdb"), path("famille.fbk")), QString());
        if (existing)
            QCOMPARE(fixtures::createLignoramaDatabase(path("nouvelle.fdb"), false), QString());
        // Of use only to the rows with an existing database. For a missing file QFileInfo gives 0,
        // which is not looked at.
        const qint64 sizeBefore = QFileInfo(path("nouvelle.fdb")).size();

        RecordingReport report;
        report.answer = Answer(answer);
        RestoreJob job;
        job.database = path("nouvelle.fdb");
        job.backupFile = path("famille.fbk");
        job.throughLocalServices = true;
        const OperationResult result = job.run(report);
        QCOMPARE(int(result.status), status);
        QCOMPARE(report.questions.size(), 1);
        // The kind depends on the database being there, not on the answer: the front end has to
        // know that something will be moved aside before it agrees.
        QCOMPARE(int(report.questions.first().kind),
                 int(existing ? Kind::RestoreSettingAside : Kind::Restore));
        const QStringList present = filesIn(folder());
        // The number is compared first, then each known name. With four files expected and three
        // names found, the fourth can only be the one set aside; without the count, "*" would
        // prove nothing.
        QCOMPARE(present.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (files.at(i) != QLatin1String("*"))
                QVERIFY2(present.contains(files.at(i)), qPrintable(present.join(' ')));
        }
        if (result.succeeded()) {
            QCOMPARE(report.lines.last(), result.outcomeLine);
            QVERIFY(result.outcomeLine.startsWith(outcomeline::SuccessMark +
                                                  QStringLiteral("Base de données : ")));
            // The restored database must open and give the same count as its source: a file of the
            // right name alone is not enough.
            QCOMPARE(fixtures::queryFirstValue(path("nouvelle.fdb"),
                                               QStringLiteral("select count(*) from T_VERSION_BASE")),
                     fixtures::queryFirstValue(path("famille.fdb"),
                                               QStringLiteral("select count(*) from T_VERSION_BASE")));
        } else if (existing) {
            // Refused before anything began: the database is the one that was there.
            QVERIFY(!result.begun);
            QCOMPARE(QFileInfo(path("nouvelle.fdb")).size(), sizeBefore);
            // The reason may come in the result or in the reported errors; either is accepted.
            QVERIFY(result.reason.contains(QStringLiteral("la base existe")) ||
                    report.errors.join('\n').contains(QStringLiteral("la base existe")));
        }
    }

    // A database that another program holds (Lignorama at the scheduled time) is tried again,
    // then said in use; let go meanwhile, it is backed up at the next try.
    void databaseInUseIsTriedAgain_data() {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("held throughout") << false;
        QTest::newRow("let go after the first try") << true;
    }
    void databaseInUseIsTriedAgain() {
        QFETCH(bool, letGo);
        // A failure rather than a skip, so that a run without the server cannot pass for one that
        // tested this case.
        if (fixtures::testServer().isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        // Held open by the server as Lignorama would hold it: another engine has the file.
        auto holder = std::make_unique<TIBDatabase>();
        // The server's name before the path makes the connection go through that server instead of
        // the engine in this process, which is what makes the file held by someone else.
        holder->setDatabaseName(fixtures::testServer() + QLatin1Char(':') + path("famille.fdb"));
        holder->Params() << QStringLiteral("user_name=SYSDBA")
                         << QStringLiteral("password=") + fixtures::testServerPassword();
        holder->Open();
        QVERIFY(holder->Connected());

        RecordingReport report;
        // The hook captures `holder` and `letGo` by reference; both outlive the run. Destroying
        // the holder gives up its connection while the job is still reporting the line, so before
        // its next try. A second reset() would do nothing.
        report.whileLine = [&](const QString& line) {
            if (letGo &&
                line.startsWith(QStringLiteral("La base de données est ouverte par un autre programme")))
                holder.reset();
        };
        BackupJob job;
        job.database = path("famille.fdb");
        job.backupFile = path("famille.fbk");
        // Two retries mean three tries in all, hence "essai 2 sur 3" in the first message. The
        // pause of 100 ms is under a second and is shown as 00:00.
        job.whileInUse.retries = 2;
        job.whileInUse.pauseMs = 100;
        const OperationResult result = job.run(report);
        const QStringList retries = report.lines.filter(QStringLiteral("nouvel essai dans"));
        // One line announces each new try. Held throughout, tries 2 and 3 are announced, so two
        // lines; let go at the first line, try 2 succeeds and no other follows.
        QCOMPARE(retries.size(), letGo ? 1 : 2);
        QCOMPARE(retries.first(),
                 QStringLiteral("La base de données est ouverte par un autre programme : nouvel "
                                "essai dans 00:00 (essai 2 sur 3)."));
        QCOMPARE(result.succeeded(), letGo);
        if (letGo) {
            QVERIFY(QFileInfo(path("famille.fbk")).isFile());
        } else {
            // The error counts the tries, three, not the two retries, and the reason then names
            // the other program as the cause.
            QVERIFY(report.errors.join('\n').startsWith(QStringLiteral(
                "La base de données était encore ouverte par un autre programme après 3 essais")));
            QVERIFY2(result.reason.contains(QStringLiteral("utilisée par un autre programme")),
                     qPrintable(result.reason));
            QVERIFY(!QFileInfo::exists(path("famille.fbk")));
        }
    }

    // A restore from a copy off this computer brings it back here first, proven by its record:
    // a copy whose bytes changed, or without record, restores nothing; nothing is left here.
    void restoreOfACopyOffThisComputer_data() {
        QTest::addColumn<QString>("copy"); // "good", "flipped", "no record"
        QTest::newRow("good") << "good";
        QTest::newRow("one byte flipped") << "flipped";
        QTest::newRow("no record") << "no record";
    }
    void restoreOfACopyOffThisComputer() {
        QFETCH(QString, copy);
        QVERIFY(QDir().mkpath(path("cle")));
        // In a subfolder, so that the list of the main folder shows only what the job left on this
        // side. The name hides the backup() helper within this test.
        const QString backup = path("cle/famille.fbk");
        QCOMPARE(fixtures::gbakBackup(path("famille.fdb"), backup), QString());
        // The fixture makes no record, so one is written by hand with just the time, the size and
        // the digest, enough to prove the bytes.
        if (copy != QLatin1String("no record")) {
            backuprecord::Record record;
            record.made = QDateTime::currentDateTime();
            record.size = QFileInfo(backup).size();
            record.sha256 = backuprecord::sha256Of(backup);
            QCOMPARE(backuprecord::write(backup, record), QString());
        }
        // Done after the record was written: the record describes the intact bytes and the file no
        // longer matches it.
        if (copy == QLatin1String("flipped")) {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() / 2));
            // peek() reads without moving, so the write lands on the same byte. Flipping one bit
            // is certain to change it (0x41 becomes 0x51) and leaves the size alone: only the
            // digest can tell.
            const char byte = file.peek(1).at(0);
            QCOMPARE(file.write(QByteArray(1, char(byte ^ 0x10))), qint64(1));
        }

        RecordingReport report;
        RestoreJob job;
        job.database = path("nouvelle.fdb");
        job.backupFile = backup;
        job.throughLocalServices = true;
        job.copyHereFirst = true;
        const OperationResult result = job.run(report);
        // Said in all three rows, since the copying begins before the bytes are judged.
        QVERIFY(report.lines.contains(
            QStringLiteral("Copie de la sauvegarde sur cet ordinateur avant la restauration...")));
        // The good row adds only the restored database: the local copy is removed after a success
        // as well as after a refusal.
        QCOMPARE(filesIn(folder()),
                 (copy == QLatin1String("good") ? QStringList{"famille.fdb", "nouvelle.fdb"}
                                                : QStringList{"famille.fdb"}));
        if (copy == QLatin1String("good")) {
            QVERIFY2(result.succeeded(), qPrintable(report.errors.join('\n')));
            QCOMPARE(fixtures::queryFirstValue(path("nouvelle.fdb"),
                                               QStringLiteral("select count(*) from T_VERSION_BASE")),
                     QStringLiteral("1"));
        } else {
            QCOMPARE(int(result.status), int(Status::Failed));
            QVERIFY2(result.reason.contains(QStringLiteral("n'a pas pu être copiée sur cet ordinateur")),
                     qPrintable(result.reason));
        }
    }

    // --verifier-fichier's job: the record's SHA-256 first, then a test restore against the rows
    // it counted; the record's verification rewritten; a backup without record gets one.
    void verifyFile_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // An empty reason matches any text, as contains() is true for an empty string: such rows
        // check the status alone.
        QTest::newRow("good") << "" << int(Status::Succeeded) << QString();
        QTest::newRow("one flipped byte") << "flip" << int(Status::Failed) << "modifiée";
        QTest::newRow("replaced by another tool") << "replace" << int(Status::Failed) << "modifiée";
        QTest::newRow("no record") << "no record" << int(Status::Succeeded) << QString();
        QTest::newRow("damaged record") << "damage" << int(Status::Failed) << QString();
        QTest::newRow("a row more in the record") << "rows" << int(Status::Failed) << "lignes";
        QTest::newRow("stopped") << "stop" << int(Status::Stopped) << QString();
    }
    void verifyFile() {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QString file = path("Famille « été ».fbk");
        {
            // The first backup has its own report in its own scope, so its counts and lines do not
            // mix with those of the verification under test.
            RecordingReport made;
            QCOMPARE(int(backup(made, file, true).status), int(Status::Succeeded));
        }
        // Copied out of the temporary result, which is gone at the end of the statement. The
        // backup has just succeeded with verification, so both the record and its verification
        // part are there to be read.
        const backuprecord::Record madeRecord = *backuprecord::read(file).record;
        if (change == "flip") {
            // The middle byte is changed and the length kept, so that the digest, not the size,
            // has to catch it.
            QByteArray bytes = readFile(file);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
            writeFile(file, bytes);
        } else if (change == "replace") {
            // A sound backup of another database takes the file's name while the old record stays
            // beside it: it would restore well, so only the digest shows that it is not the
            // recorded one.
            QCOMPARE(fixtures::createLignoramaDatabase(path("autre.fdb")), QString());
            QVERIFY(QFile::remove(file));
            QCOMPARE(fixtures::gbakBackup(path("autre.fdb"), file), QString());
        } else if (change == "no record") {
            QVERIFY(QFile::remove(backuprecord::recordPath(file)));
        } else if (change == "damage") {
            // Damaged and the backup cut short: the record is read as missing, the restore decides.
            writeFile(backuprecord::recordPath(file), "{ endommagée");
            // Half the file is cut away, so the test restore must fail; with no readable record
            // there is no digest to stop the job earlier.
            QFile cut(file);
            QVERIFY(cut.resize(cut.size() / 2));
        } else if (change == "rows") {
            // One row is added to the count of the first table: a table of 1 row is recorded with
            // 2. The digest still fits the file, so the job gets past it and must find the
            // difference in the test restore.
            backuprecord::Record record = madeRecord;
            (*record.rows)[record.rows->firstKey()] += 1;
            QCOMPARE(backuprecord::write(file, record), QString());
        }
        // Taken after the change, so it is the state the job finds. A stopped verification must
        // give back these bytes.
        const QByteArray recordBefore = readFile(backuprecord::recordPath(file));

        RecordingReport report;
        report.stopAt =
            change == "stop" ? RecordingReport::Phase::Verification : RecordingReport::Phase::Never;
        const OperationResult result = VerifyFileJob{file}.run(report);
        QCOMPARE(int(result.status), status);
        QVERIFY(result.begun);
        QCOMPARE(report.ended, 1);
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        // Fields in a journal line are separated by tabs; the second, number 1, names the
        // operation.
        QCOMPARE(lastJournal().section('\t', 1, 1), QStringLiteral("Vérification"));

        const backuprecord::ReadResult read = backuprecord::read(file);
        QVERIFY2(read.record.has_value(), qPrintable(read.problem));
        if (change == "stop") {
            QCOMPARE(readFile(backuprecord::recordPath(file)), recordBefore);
            QVERIFY(report.lines.contains(QString::fromUtf8(outcomeline::StoppedByUser)));
            return;
        }
        QVERIFY(read.record->verification.has_value());
        // A later time shows that the verification part was written anew, not left from the backup
        // made at the start.
        QVERIFY(read.record->verification->when > madeRecord.verification->when);
        QCOMPARE(read.record->verification->good, result.succeeded());
        const QString sha256 = backuprecord::sha256Of(file);
        if (change == "flip" || change == "replace") {
            // The record keeps the bytes it was made for, and now says they are not these.
            QCOMPARE(read.record->sha256, madeRecord.sha256);
            QVERIFY(read.record->sha256 != sha256);
            QCOMPARE(int(backuprecord::verdictOf(file).state), int(backuprecord::State::Modified));
            // A digest that differs settles the matter: the job ends before any test restore
            // begins.
            QVERIFY(!report.verifications);
            QVERIFY(!read.record->verification->reason.isEmpty());
            QCOMPARE(result.outcomeLine, outcomeline::failure(result.reason));
            return;
        }
        QCOMPARE(report.verifications, 1);
        // True for the rewritten records and for those made from the backup alone: each describes
        // the bytes now on disk. For the shortened backup, that is the digest of the shortened
        // file.
        QCOMPARE(read.record->sha256, sha256);
        if (result.succeeded()) {
            QVERIFY(result.outcomeLine.startsWith(outcomeline::SuccessMark + "Sauvegarde vérifiée : "));
            QCOMPARE(int(backuprecord::verdictOf(file).state), int(backuprecord::State::Verified));
            QVERIFY(read.record->verification->online);
            QVERIFY(!read.record->verification->tables.isEmpty());
        } else {
            // FoundBad, not Modified: the bytes are those of the record, but the restore or its
            // row counts failed.
            QCOMPARE(int(backuprecord::verdictOf(file).state), int(backuprecord::State::FoundBad));
            QCOMPARE(read.record->verification->reason, result.reason);
        }
        // The database's path can still be known, since the backup's header carries it; the row
        // counts cannot, as no backup run was there to count them.
        if (change == "no record" || change == "damage") {
            // Made from the backup alone: its header and its bytes.
            QCOMPARE(read.record->database, path("famille.fdb"));
            QVERIFY(!read.record->rows);
        } else {
            // A verification replaces only its own part: the time of the backup and its row counts
            // stay as they were made.
            QCOMPARE(read.record->made, madeRecord.made);
            QCOMPARE(read.record->rows.has_value(), true);
        }
    }

private:
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QString folder() const { return m_folder->path(); }

    // A backup of the test's database.
    OperationResult backup(RecordingReport& report, const QString& file, bool verify) const {
        // Everything not set here keeps the job's defaults. Tests that need copies or retries
        // build their own BackupJob.
        BackupJob job;
        job.database = path("famille.fdb");
        job.backupFile = file;
        job.verify = verify;
        return job.run(report);
    }

    static QString journal() {
        // The folder is asked for at each call, and gives the test's own home thanks to
        // initTestCase().
        return QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
    }
    // Trimmed first: a journal ending in a newline would otherwise have an empty text as its last
    // section.
    static QString lastJournal() { return journal().trimmed().section(QLatin1Char('\n'), -1); }
    // The outcome is everything from the seventh field on, number 6, so a tab inside a reason
    // would not cut it short.
    static QString lastJournalOutcome() {
        return journal().trimmed().section(QLatin1Char('\n'), -1).section(QLatin1Char('\t'), 6);
    }

    // Lives as long as the test object, so the journal is there for every test and is deleted at
    // the end.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs the tests under a QCoreApplication, which gives the jobs an event loop but no window
// system.
QTEST_GUILESS_MAIN(TestJobs)
#include "test_jobs.moc"
