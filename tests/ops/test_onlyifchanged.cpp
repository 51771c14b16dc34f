// A backup asked only if the database changed, against the real in-process engine and real
// files; other processes (isql-fb, the loopback server) change the database as Lignorama would.
// The state a backup keeps of its database, and what keeps a change from ever looking like none.
#include "driver/ibdatabase.h"
#include "localdb/stoprequest.h"
#include "ops/automaticbackup.h"
#include "ops/backupjob.h"
#include "ops/backuprecord.h"
#include "ops/databasefingerprint.h"
#include "ops/outcomeline.h"
#include "settings/usersettings.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>

using Status = OperationResult::Status;

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

class RecordingReport : public OperationReport {
public:
    QStringList lines;
    QStringList errors;
    void line(const QString& text) override { lines << text; }
    LogSink toolLog() override {
        return LogSink([](const QString&) {});
    }
    void error(const QString& text) override { errors << text; }
    Answer ask(const Question&) override { return Answer::Yes; }
    StopRequest* stopRequest() override { return &m_stop; }

private:
    StopRequest m_stop;
};

// Puts a file's modification time back to what it was, to the nanosecond.
void setModified(const QString& path, qint64 modifiedNs) {
    using namespace std::chrono;
    const auto when = file_clock::from_sys(sys_time<nanoseconds>(nanoseconds(modifiedNs)));
    std::filesystem::last_write_time(QFileInfo(path).filesystemFilePath(),
                                     time_point_cast<file_clock::duration>(when));
}

QString insertedRow() {
    return QStringLiteral("insert into INDIVIDU values (99, 'Martin', 'Rose', 2, '1901');\ncommit;\n");
}

} // namespace

class TestOnlyIfChanged : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/.config")));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        QCOMPARE(fixtures::createLignoramaDatabase(database()), QString());
    }

    // A backup through the in-process engine keeps the database's state as it left it: the
    // file's size, modification time and SHA-256 after the backup's attachment closed.
    void stateKept() {
        RecordingReport report;
        QVERIFY(backup(report, true, true).succeeded());
        const std::optional<backuprecord::Record> record = backuprecord::read(backupFile()).record;
        QVERIFY(record && record->databaseState);
        const std::optional<databasefingerprint::Stamp> now = databasefingerprint::stampOf(database());
        QVERIFY(now);
        QCOMPARE(record->databaseState->size, now->size);
        QCOMPARE(record->databaseState->modifiedNs, now->modifiedNs);
        QCOMPARE(record->databaseState->sha256, backuprecord::sha256Of(database()));
        // Written as the README shows it, and read back whole.
        const QJsonObject state = QJsonDocument::fromJson(readFile(backuprecord::recordPath(backupFile())))
                                      .object()
                                      .value(QStringLiteral("databaseState"))
                                      .toObject();
        QCOMPARE(state.value(QStringLiteral("modified")).toString(),
                 databasefingerprint::timeText(now->modifiedNs));
        QCOMPARE(databasefingerprint::timeOf(databasefingerprint::timeText(now->modifiedNs)),
                 now->modifiedNs);
    }

    // The state costs the database's whole file read once more: it is taken only when a later
    // run will ask for it, the run itself or the automatic backup of this very backup.
    void stateOnlyWhenAsked_data() {
        QTest::addColumn<bool>("runAsks");
        QTest::addColumn<QString>("automatic"); // "off", "same", "same, always", "other file"
        QTest::addColumn<bool>("kept");
        QTest::newRow("a backup, no automatic backup") << false << "off" << false;
        QTest::newRow("a run asked only if changed") << true << "off" << true;
        QTest::newRow("automatic backup of it, only if changed") << false << "same" << true;
        QTest::newRow("automatic backup of it, always") << false << "same, always" << false;
        QTest::newRow("automatic backup of another file") << false << "other file" << false;
    }
    void stateOnlyWhenAsked() {
        QFETCH(bool, runAsks);
        QFETCH(QString, automatic);
        QFETCH(bool, kept);
        schedule::Schedule set;
        if (automatic != QLatin1String("off")) {
            set.frequency = schedule::Frequency::Daily;
            set.database = database();
            set.backupFile =
                automatic == QLatin1String("other file") ? path("sauvegardes/autre.fbk") : backupFile();
            set.onlyIfChanged = automatic != QLatin1String("same, always");
        }
        QVERIFY(automaticbackup::remember(set));
        RecordingReport report;
        const bool made = backup(report, false, runAsks).succeeded();
        QVERIFY(automaticbackup::remember(schedule::Schedule()));
        QVERIFY(made);
        const std::optional<backuprecord::Record> record = backuprecord::read(backupFile()).record;
        QVERIFY(record);
        QCOMPARE(record->databaseState.has_value(), kept);
    }

    // What a run asked only if the database changed does, after a verified backup and then
    // what happened meanwhile.
    void onlyIfChanged_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a row inserted and committed by another program") << "insert" << false;
        QTest::newRow("opened by another program without change") << "open" << false;
        QTest::newRow("database touched, bytes the same") << "touch" << false;
        QTest::newRow("one byte changed, time put back") << "byte" << false;
        QTest::newRow("the backup's bytes changed since its verification") << "backup bytes" << false;
        QTest::newRow("record without the database's state") << "no state" << false;
        QTest::newRow("record of another database") << "other database" << false;
        QTest::newRow("backup never verified") << "never verified" << false;
        QTest::newRow("no backup") << "no backup" << false;
    }
    void onlyIfChanged() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, unchanged);
        RecordingReport first;
        QVERIFY(backup(first, meanwhile != QLatin1String("never verified"), true).succeeded());
        const backuprecord::Record made = *backuprecord::read(backupFile()).record;
        const std::optional<databasefingerprint::Stamp> databaseBefore =
            databasefingerprint::stampOf(database());
        if (meanwhile == QLatin1String("insert")) {
            fixtures::runIsql(database(), insertedRow());
            QCOMPARE(fixtures::queryFirstValue(database(), QStringLiteral("select count(*) from INDIVIDU")),
                     QStringLiteral("4"));
        } else if (meanwhile == QLatin1String("open")) {
            fixtures::queryFirstValue(database(), QStringLiteral("select count(*) from INDIVIDU"));
        } else if (meanwhile == QLatin1String("touch")) {
            setModified(database(), databaseBefore->modifiedNs + 1000);
        } else if (meanwhile == QLatin1String("byte")) {
            // In the last page, free in so small a database: still a database, but not the same.
            QFile file(database());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 100));
            const char flipped = char(file.peek(1).at(0) ^ 0x5a);
            QVERIFY(file.putChar(flipped));
            file.close();
            setModified(database(), databaseBefore->modifiedNs);
        } else if (meanwhile == QLatin1String("backup bytes")) {
            QByteArray bytes = readFile(backupFile());
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x5a);
            writeFile(backupFile(), bytes);
        } else if (meanwhile == QLatin1String("no state") || meanwhile == QLatin1String("other database")) {
            backuprecord::Record record = made;
            if (meanwhile == QLatin1String("no state"))
                record.databaseState.reset();
            else
                record.database = path("autre.fdb");
            QCOMPARE(backuprecord::write(backupFile(), record), QString());
        } else if (meanwhile == QLatin1String("no backup")) {
            QVERIFY(QFile::remove(backupFile()));
        }
        const QFileInfo backupBefore(backupFile());
        const QDateTime writtenBefore = backupBefore.exists() ? backupBefore.lastModified() : QDateTime();

        RecordingReport report;
        const OperationResult result = backup(report, true, true);
        QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join('\n')));
        QCOMPARE(result.unchanged, unchanged);
        if (meanwhile == QLatin1String("byte")) {
            // The engine may or may not read that page: a changed database is never "unchanged".
            QVERIFY(!result.unchanged);
            return;
        }
        QCOMPARE(int(result.status), int(Status::Succeeded));
        if (unchanged) {
            const QString said = QStringLiteral("Base inchangée depuis la sauvegarde du %1 : rien à faire.")
                                     .arg(backuprecord::shownDate(made.made));
            QCOMPARE(result.outcomeLine, said);
            QCOMPARE(report.lines, QStringList{said});
            QCOMPARE(QFileInfo(backupFile()).lastModified(), writtenBefore);
            QCOMPARE(filesIn(path("sauvegardes")), (QStringList{"famille.fbk", "famille.fbk.json"}));
            QCOMPARE(lastJournalOutcome(), QStringLiteral("base inchangée, rien à faire"));
        } else {
            QVERIFY(result.outcomeLine.startsWith(outcomeline::SuccessMark + QStringLiteral("Fichier : ")));
            QVERIFY(report.lines.contains(QStringLiteral("Sauvegarde terminée.")));
            QCOMPARE(lastJournalOutcome(), QStringLiteral("réussie"));
            // The previous backup is kept as a dated copy, as in any backup.
            QCOMPARE(filesIn(path("sauvegardes")).size(), meanwhile == QLatin1String("no backup") ? 2 : 4);
            // The new backup holds the new row, and its record the new state.
            const std::optional<backuprecord::Record> record = backuprecord::read(backupFile()).record;
            QVERIFY(record && record->databaseState);
            QCOMPARE(record->databaseState->sha256, backuprecord::sha256Of(database()));
        }
        // Whatever happened, a run now finds the database as the last backup left it.
        RecordingReport again;
        QVERIFY(backup(again, true, true).unchanged);
    }

    // A database on a server is always backed up: its file cannot be looked at from here, even
    // with a record that would call a file of this computer unchanged.
    void serverDatabaseIsBackedUp() {
        if (fixtures::testServer().isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        const QString onServer = fixtures::testServer() + QLatin1Char(':') + database();
        RecordingReport first;
        QVERIFY(backup(first, true, true).succeeded());
        backuprecord::Record record = *backuprecord::read(backupFile()).record;
        QVERIFY(record.databaseState);
        record.database = onServer;
        QCOMPARE(backuprecord::write(backupFile(), record), QString());

        RecordingReport report;
        BackupJob job;
        job.database = onServer;
        job.backupFile = backupFile();
        job.onlyIfChanged = true;
        const OperationResult result = job.run(report);
        QVERIFY2(result.succeeded(), qPrintable(result.reason));
        QVERIFY(!result.unchanged);
        QVERIFY(report.lines.contains(QStringLiteral("Sauvegarde terminée.")));
        // Made by gbak through the server: no state of a file of this computer.
        QVERIFY(!backuprecord::read(backupFile()).record->databaseState);
    }

    // The proofs that nobody else changed the database between the backup's read and its state.
    // While the backup's attachment holds the file, another process's engine cannot open it...
    void heldFileRefusesOtherProcesses() {
        TIBDatabase holder;
        holder.setDatabaseName(database());
        holder.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=x");
        holder.Open();
        const QString said = fixtures::runIsql(database(), insertedRow());
        QVERIFY2(said.contains(QStringLiteral("Database already opened with engine instance")),
                 qPrintable(said));
        const std::optional<quint64> counter = databasefingerprint::counterWhileHeldAlone(holder, database());
        QVERIFY(counter);
        QCOMPARE(counter, databasefingerprint::attachmentCounter(database()));
        holder.Close();
        QCOMPARE(fixtures::queryFirstValue(database(), QStringLiteral("select count(*) from INDIVIDU")),
                 QStringLiteral("3"));
    }

    // ...unless the attachment went through a server, which other programs share: no counter.
    void attachmentThroughAServerKeepsNoState() {
        if (fixtures::testServer().isEmpty())
            QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test");
        TIBDatabase holder;
        holder.setDatabaseName(fixtures::testServer() + QLatin1Char(':') + database());
        holder.Params() << QStringLiteral("user_name=SYSDBA")
                        << QStringLiteral("password=") + fixtures::testServerPassword();
        holder.Open();
        QVERIFY(!databasefingerprint::counterWhileHeldAlone(holder, database()));
        holder.Close();
    }

    // After our last detach: anything that happens before the bytes are read keeps the state
    // from being kept.
    void stateSettled_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("another program inserts a row") << "insert" << false;
        QTest::newRow("another program attaches, time put back") << "attach, time back" << false;
        QTest::newRow("the file grows") << "grows" << false;
    }
    void stateSettled() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, kept);
        quint64 held = 0;
        {
            TIBDatabase holder;
            holder.setDatabaseName(database());
            holder.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=x");
            holder.Open();
            const std::optional<quint64> counter =
                databasefingerprint::counterWhileHeldAlone(holder, database());
            QVERIFY(counter);
            held = *counter;
            holder.Close();
        }
        const std::optional<databasefingerprint::Stamp> before = databasefingerprint::stampOf(database());
        QString why;
        const std::optional<databasefingerprint::Fingerprint> state =
            databasefingerprint::settled(database(), held, &why, [&] {
                if (meanwhile == QLatin1String("insert")) {
                    fixtures::runIsql(database(), insertedRow());
                } else if (meanwhile == QLatin1String("attach, time back")) {
                    fixtures::queryFirstValue(database(), QStringLiteral("select count(*) from INDIVIDU"));
                    setModified(database(), before->modifiedNs);
                    QCOMPARE(databasefingerprint::stampOf(database()), before);
                } else if (meanwhile == QLatin1String("grows")) {
                    QFile file(database());
                    QVERIFY(file.open(QIODevice::Append));
                    file.write(QByteArray(4096, '\0'));
                }
            });
        QCOMPARE(state.has_value(), kept);
        if (kept) {
            QCOMPARE(state->size, before->size);
            QCOMPARE(state->modifiedNs, before->modifiedNs);
            QCOMPARE(state->sha256, backuprecord::sha256Of(database()));
            QVERIFY(databasefingerprint::stillIn(database(), *state));
        } else {
            QVERIFY(!why.isEmpty());
        }
    }

private:
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QString database() const { return path("famille.fdb"); }
    QString backupFile() const { return path("sauvegardes/famille.fbk"); }

    OperationResult backup(RecordingReport& report, bool verify, bool onlyIfChanged = false) const {
        BackupJob job;
        job.database = database();
        job.backupFile = backupFile();
        job.verify = verify;
        job.keep.count = 5;
        job.onlyIfChanged = onlyIfChanged;
        return job.run(report);
    }

    static QString lastJournalOutcome() {
        const QString journal =
            QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
        return journal.trimmed().section(QLatin1Char('\n'), -1).section(QLatin1Char('\t'), 6);
    }

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TestOnlyIfChanged)
#include "test_onlyifchanged.moc"
