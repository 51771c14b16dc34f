// A backup or a restore the user watches and stops, through the main window, with the real
// engine, the loopback server and the real gbak.
#include "driver/ibdatabase.h"
#include "localdb/localdbtexts.h"
#include "ops/backupverification.h"
#include "ops/datedcopies.h"
#include "ops/operationjournal.h"
#include "ops/serverrestore.h"
#include "servicewindows/serviceprogresswindow.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfiles.h"
#include "window/filenameedit.h"
#include "window/operationpanel.h"
#include "window/screencursor.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

const QString StoppedByUser = QString::fromUtf8(operationpanel::StoppedByUser);

// Two data tables large enough that a backup or a restore is still copying them when it is
// stopped on its first data line.
const QString FillScript =
    QStringLiteral("create table GROSSE1 (ID integer not null primary key, TXT varchar(200));\n"
                   "create table GROSSE2 (ID integer not null primary key, TXT varchar(200));\n"
                   "commit;\n"
                   "set term ^;\n"
                   "execute block as declare i integer = 0; begin\n"
                   "  while (i < 200000) do begin\n"
                   "    insert into GROSSE1 values (:i, rpad('', 180, 'a'));\n"
                   "    insert into GROSSE2 values (:i, rpad('', 180, 'b'));\n"
                   "    i = i + 1;\n"
                   "  end\n"
                   "end^\n"
                   "set term ;^\n"
                   "commit;\n");

QString makeLargeDatabase(const QString& name, const QString& password) {
    const QString created = fixtures::createLignoramaDatabase(name, true, password);
    if (!created.isEmpty())
        return created;
    const QString output = fixtures::runIsql(name, FillScript, password);
    return output.contains(QLatin1String("error"), Qt::CaseInsensitive) ? output : QString();
}

using Session = WindowSession;

// The last line before the one that closes the operation.
QString lastLogLine(const TFMain& window) {
    const QStringList lines = logLinesBeforeOutcome(window);
    return lines.isEmpty() ? QString() : lines.last();
}

} // namespace

class TestLongOperations : public QObject {
    Q_OBJECT

public:
    explicit TestLongOperations(IsolatedHome&) {}

private slots:
    void initTestCase() {
        QVERIFY(m_shared.isValid());
        QVERIFY2(!fixtures::testServer().isEmpty(), "GARDEBASE_TEST_FB_SERVER is not set: run scripts/test");
        m_largeLocal = m_shared.filePath(QStringLiteral("grande.fdb"));
        QCOMPARE(makeLargeDatabase(m_largeLocal, fixtures::testServerPassword()), QString());
        m_largeBackup = m_shared.filePath(QStringLiteral("grande.fbk"));
        QCOMPARE(fixtures::gbakBackup(m_largeLocal, m_largeBackup), QString());
        m_largeOnServer =
            fixtures::testServer() + QLatin1Char(':') + m_shared.filePath(QStringLiteral("serveur.fdb"));
        QCOMPARE(makeLargeDatabase(m_largeOnServer, fixtures::testServerPassword()), QString());
    }

    void init() {
        IsolatedHome::forgetSettings();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { SetScreenCursor(std::nullopt); }

    // Stopped once the bar has begun to move, on every way of both operations: what was there
    // before is there still, byte for byte, and nothing else is left, on this computer or on
    // the server.
    void stopInTheMiddle_data() {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("way");
        QTest::newRow("backup by the service") << true << "service";
        QTest::newRow("backup by gbak") << true << "gbak";
        QTest::newRow("restore by the service") << false << "service";
        QTest::newRow("restore by gbak") << false << "gbak";
        QTest::newRow("restore by the server's service") << false << "server service";
        QTest::newRow("restore on the server by gbak") << false << "server gbak";
    }
    void stopInTheMiddle() {
        QFETCH(bool, backup);
        QFETCH(QString, way);
        const bool byService = way == QLatin1String("service");
        const bool onServer = way.startsWith(QLatin1String("server"));
        const QString backupFile = backup ? path("ancienne.fbk") : m_largeBackup;
        const QByteArray previousBackup = "une sauvegarde précédente, à garder telle quelle";
        if (backup)
            writeFile(backupFile, previousBackup);
        const QString newDatabase = onServer
                                        ? fixtures::testServer() + QLatin1Char(':') + path("nouvelle.fdb")
                                        : path("nouvelle.fdb");
        const QString database = backup ? (byService ? m_largeLocal : m_largeOnServer) : newDatabase;
        // A restore takes the service's way after a successful check of a database.
        const QString checked = backup || !byService ? database : m_largeLocal;
        // A server that does not take the streamed backup leaves the restore to gbak.
        const QString streamedName = StreamedBackupName;
        if (way == QLatin1String("server gbak"))
            StreamedBackupName = path("absente.fbk");
        struct PutBack {
            QString name;
            ~PutBack() { StreamedBackupName = name; }
        } putBack{streamedName};
        Session s(checked, database, backupFile);
        QCOMPARE(s.window.databaseOk(), byService);

        bool stopAsked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            const QProgressBar* bar = s.window.Operation->progressBar();
            if (stopAsked || bar->maximum() == 0 || bar->value() < 1)
                return;
            stopAsked = true;
            // While a service runs, its own progress window shows, with its own "Arrêter".
            auto* progress = qobject_cast<ServiceProgressWindow*>(shownServiceWindow());
            if (byService) {
                QVERIFY(progress);
                QTest::keyClick(progress, Qt::Key_Escape);
            } else {
                QVERIFY(!progress);
                s.window.Operation->stopButton()->click();
            }
        });
        watch.start(1);
        (backup ? s.window.btnSauve : s.window.btnRestore)->click();

        const QString log = s.window.MemoInfos->toPlainText();
        QVERIFY2(stopAsked, qPrintable(log));
        if (way == QLatin1String("server service"))
            QVERIFY2(log.startsWith(QStringLiteral("Restauration par le service du serveur.")),
                     qPrintable(log));
        if (way == QLatin1String("server gbak"))
            QVERIFY2(log.contains(QStringLiteral("Restauration par Gbak.")), qPrintable(log));
        // The operation's confirmation, then the stop's.
        QCOMPARE(s.messages.count(), 2);
        QCOMPARE(s.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(lastLogLine(s.window), StoppedByUser);
        QVERIFY(!s.window.busy());
        QVERIFY(s.window.btnSauve->isEnabled());
        QVERIFY(!s.window.Operation->stopButton()->isEnabled());
        // A stop is no error: no other message, and no box of the toolkit.
        QCOMPARE(s.boxes.texts, QStringList());
        if (backup) {
            QCOMPARE(readFile(backupFile), previousBackup);
            QCOMPARE(filesIn(folder()), QStringList{"ancienne.fbk"});
            // The database read by the stopped backup is whole and can be used.
            s.window.ibd_BASE->Close();
            QCOMPARE(fixtures::queryFirstValue(database, QStringLiteral("select count(*) from GROSSE2"),
                                               fixtures::testServerPassword()),
                     QStringLiteral("200000"));
        } else {
            // Nothing left beside the backup, nor by the server in its folder.
            QCOMPARE(filesIn(folder()), QStringList());
        }
    }

    // A backup and a restore that succeed fill the bar: every table was copied.
    void progressReachesItsEnd_data() {
        QTest::addColumn<bool>("byGbak");
        QTest::newRow("by the service") << false;
        QTest::newRow("by gbak") << true;
    }
    void progressReachesItsEnd() {
        QFETCH(bool, byGbak);
        const QString database = byGbak ? m_largeOnServer : m_largeLocal;
        const QString backupFile = path("copie.fbk");
        Session s(database, database, backupFile);
        int mostSeen = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout,
                [&] { mostSeen = qMax(mostSeen, s.window.Operation->progressBar()->value()); });
        watch.start(1);
        s.window.btnSauve->click();
        const QProgressBar* bar = s.window.Operation->progressBar();
        // The two large tables, T_VERSION_BASE and the fixture's data tables.
        QVERIFY2(bar->maximum() >= 3, qPrintable(QString::number(bar->maximum())));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(mostSeen >= 1); // it moved while the backup ran
        QVERIFY(QFileInfo(backupFile).size() > 0);
    }

    // A restore into a database on the server, which follows the bytes the server has read
    // until the tables are known, fills the bar when it succeeds.
    void restoreOnTheServerFillsTheBar() {
        const QString target = fixtures::testServer() + QLatin1Char(':') + path("nouvelle.fdb");
        Session s(target, target, m_largeBackup);
        s.window.btnRestore->click();
        const QProgressBar* bar = s.window.Operation->progressBar();
        QVERIFY(logLinesBeforeOutcome(s.window).contains(QStringLiteral("Restauration terminée.")));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Every backup is restored as a test before it replaces the previous one: a sound one is
    // said to be verified; one damaged after it was written leaves the previous backup in place.
    void verificationAfterTheBackup_data() {
        QTest::addColumn<bool>("byGbak");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound, by the service") << false << false;
        QTest::newRow("sound, by gbak") << true << false;
        QTest::newRow("damaged, by the service") << false << true;
        QTest::newRow("damaged, by gbak") << true << true;
    }
    void verificationAfterTheBackup() {
        QFETCH(bool, byGbak);
        QFETCH(bool, damaged);
        const QString local = path("petite.fdb");
        const QString database = byGbak ? fixtures::testServer() + QLatin1Char(':') +
                                              m_shared.filePath(QStringLiteral("petite.fdb"))
                                        : local;
        if (!byGbak || !QFileInfo::exists(m_shared.filePath(QStringLiteral("petite.fdb"))))
            QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                     QString());
        const QString backupFile = path("famille.fbk");
        const QByteArray previousBackup = "la sauvegarde d'hier";
        writeFile(backupFile, previousBackup);
        const QStringList filesBefore = filesIn(folder());
        QStringList damagedFiles;
        if (damaged) {
            backupverification::afterBackupWritten = [&damagedFiles](const QString& file) {
                damagedFiles << file;
                QFile backup(file);
                backup.resize(backup.size() / 2);
            };
        }
        struct ForgetHook {
            ~ForgetHook() { backupverification::afterBackupWritten = nullptr; }
        } forgetHook;

        Session s(database, database, backupFile);
        QVERIFY(s.window.cbVerifierSauvegarde->isChecked()); // checked unless the user unchecks it
        s.window.btnSauve->click();

        const QString log = logLinesBeforeOutcome(s.window).join(QLatin1Char('\n'));
        if (!damaged) {
            QCOMPARE(lastLogLine(s.window), QStringLiteral("Sauvegarde vérifiée."));
            QVERIFY(readFile(backupFile) != previousBackup);
        } else {
            QCOMPARE(damagedFiles.size(), 1);
            QVERIFY(damagedFiles.first() != backupFile); // the new backup, not yet in place
            const QString reason = QStringLiteral("La sauvegarde ne peut pas être restaurée : ");
            QVERIFY2(log.contains(reason), qPrintable(log));
            // The reason ends the log, the last thing the user reads.
            QVERIFY2(log.mid(log.lastIndexOf(reason))
                         .endsWith(QStringLiteral("La sauvegarde précédente est conservée.")),
                     qPrintable(log));
            QCOMPARE(readFile(backupFile), previousBackup);
        }
        // No temporary file, no test database left; the new backup's record beside it.
        QStringList filesAfter = filesBefore;
        if (!damaged)
            filesAfter << QStringLiteral("famille.fbk.json");
        filesAfter.sort();
        QCOMPARE(filesIn(folder()), filesAfter);

        // One line in the journal: date, operation, database, file, size, duration, outcome.
        const QString journal =
            QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
        QVERIFY(!journal.contains(fixtures::testServerPassword()));
        const QStringList fields = journal.trimmed().section(QLatin1Char('\n'), -1).split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 7);
        QVERIFY(QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        QCOMPARE(fields[1], QStringLiteral("Sauvegarde"));
        QCOMPARE(fields[2], database);
        QCOMPARE(fields[3], backupFile);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(fields[5]).hasMatch(),
                 qPrintable(fields[5]));
        if (damaged) {
            QCOMPARE(fields[4], QStringLiteral("-"));
            // The verification's finding, not its restore's words read as the backup's (a full disk).
            QVERIFY2(fields[6].startsWith(QStringLiteral("échec : la vérification ")), qPrintable(fields[6]));
            QVERIFY2(!fields[6].contains(QStringLiteral("plein")), qPrintable(fields[6]));
        } else {
            QCOMPARE(fields[4], operationjournal::sizeText(QFileInfo(backupFile).size()));
            QCOMPARE(fields[6], QStringLiteral("réussie"));
        }
    }

    // The stop question left open while the backup reaches the end of a phase (the tool has
    // written the whole backup; the test restore of the verification is over): nothing is put
    // in place before the answer. "Oui" keeps the previous backup and its dated copies byte for
    // byte and says the backup was stopped; "Non" lets the backup end as if nothing had been
    // asked. The panel's "Arrêter" asks it, the services' window up or not.
    void stopQuestionHeldOpen_data() {
        QTest::addColumn<bool>("byGbak");
        QTest::addColumn<bool>("inVerification");
        QTest::addColumn<bool>("stop");
        for (const bool byGbak : {false, true}) {
            for (const bool inVerification : {false, true}) {
                for (const bool stop : {true, false}) {
                    QTest::addRow("%s, %s, %s", byGbak ? "gbak" : "service",
                                  inVerification ? "verification" : "end of writing", stop ? "Oui" : "Non")
                        << byGbak << inVerification << stop;
                }
            }
        }
    }
    void stopQuestionHeldOpen() {
        QFETCH(bool, byGbak);
        QFETCH(bool, inVerification);
        QFETCH(bool, stop);
        const QString database = byGbak ? m_largeOnServer : m_largeLocal;
        const QString backupFile = path("famille.fbk");
        writeFile(backupFile, "la sauvegarde d'hier");
        // Two dated copies, one kept: a backup that ends makes a third and removes the two.
        writeFile(datedcopies::copyName(backupFile, QDateTime(QDate(2020, 1, 1), QTime(10, 0))), "en 2020");
        writeFile(datedcopies::copyName(backupFile, QDateTime(QDate(2021, 1, 1), QTime(10, 0))), "en 2021");
        const QMap<QString, QByteArray> before = contentsOf(folder());

        Session s(database, database, backupFile, inVerification);
        s.window.seGarderSauvegardes->setValue(1);
        bool asked = false;
        const auto askStop = [&] {
            if (asked)
                return;
            asked = true;
            // What the user can reach, the services' window up or not: the panel's button.
            QVERIFY(s.window.Operation->stopButton()->isEnabled());
            QTest::mouseClick(s.window.Operation->stopButton(), Qt::LeftButton);
        };
        QTimer watch;
        if (!inVerification) {
            connect(&watch, &QTimer::timeout, [&] {
                const QProgressBar* bar = s.window.Operation->progressBar();
                if (bar->maximum() > 0 && bar->value() >= 1)
                    askStop();
            });
            watch.start(1);
        }
        backupverification::afterBackupWritten = [&](const QString&) { QTimer::singleShot(0, askStop); };
        struct ForgetHook {
            ~ForgetHook() { backupverification::afterBackupWritten = nullptr; }
        } forgetHook;

        bool held = false;
        s.messages.whileShown = [&](const MessageRecorder::Message& message) {
            if (!message.text.startsWith(QStringLiteral("Voulez-vous arrêter")))
                return;
            watch.stop();
            // Held until the phase is over: the tool (or the test restore) has ended, then as
            // long again as putting the backup in place would take, unless it is done already.
            QElapsedTimer clock;
            clock.start();
            bool childSeen = false;
            const auto phaseOver = [&] {
                if (inVerification) {
                    childSeen = childSeen || childProcesses() > 0;
                    return childSeen && childProcesses() == 0;
                }
                const QString status =
                    s.window.MemoInfos->toPlainText() +
                    (shownServiceWindow()
                         ? qobject_cast<ServiceProgressWindow*>(shownServiceWindow())->status()
                         : QString());
                return status.contains(QStringLiteral("closing file")) && childProcesses() == 0;
            };
            while (!phaseOver() && clock.elapsed() < 120000)
                QTest::qWait(5);
            QVERIFY(phaseOver());
            clock.restart();
            while (contentsOf(folder()).value(QStringLiteral("famille.fbk")) == before.value("famille.fbk") &&
                   clock.elapsed() < 2000)
                QTest::qWait(5);
            held = true;
            s.messages.answer(stop ? DialogResult::Yes : DialogResult::No);
        };
        s.window.btnSauve->click();

        QVERIFY(asked);
        QVERIFY(held);
        const QStringList log = logLinesBeforeOutcome(s.window);
        const QString journal =
            QString::fromUtf8(readFile(QDir(SettingsFolder()).filePath(QStringLiteral("journal.txt"))));
        const QString outcome =
            journal.trimmed().section(QLatin1Char('\n'), -1).section(QLatin1Char('\t'), 6);
        if (stop) {
            QCOMPARE(contentsOf(folder()), before);
            QCOMPARE(log.last(), StoppedByUser);
            QVERIFY2(!log.contains(QStringLiteral("Sauvegarde terminée.")), qPrintable(log.join('\n')));
            QCOMPARE(outcome, QStringLiteral("arrêtée par l'utilisateur"));
        } else {
            QVERIFY2(log.contains(QStringLiteral("Sauvegarde terminée.")), qPrintable(log.join('\n')));
            const QMap<QString, QByteArray> after = contentsOf(folder());
            QCOMPARE(after.size(), 3); // the new backup, its record, the previous one's copy
            QVERIFY(after.contains(QStringLiteral("famille.fbk.json")));
            QVERIFY(after.value(QStringLiteral("famille.fbk")).startsWith(QByteArray("\x00\x02", 2)));
            QVERIFY(after.values().contains("la sauvegarde d'hier"));
            QCOMPARE(outcome, QStringLiteral("réussie"));
        }
    }

    // Once the new backup is in place, a stop would change nothing: during the services'
    // window's last half second, neither its "Arrêter" nor the panel's asks anything.
    void noStopOnceInPlace() {
        const QString backupFile = path("famille.fbk");
        writeFile(backupFile, "la sauvegarde d'hier");
        Session s(m_largeLocal, m_largeLocal, backupFile, false);
        bool seen = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<ServiceProgressWindow*>(shownServiceWindow());
            if (seen || !progress || readFile(backupFile) == "la sauvegarde d'hier")
                return;
            seen = true;
            QVERIFY(!s.window.Operation->stopButton()->isEnabled());
            QTest::keyClick(progress, Qt::Key_Escape);
            QTest::mouseClick(s.window.Operation->stopButton(), Qt::LeftButton);
            s.window.Operation->askStop();
        });
        watch.start(1);
        s.window.btnSauve->click();
        QVERIFY(seen);
        QCOMPARE(s.messages.count(), 1); // the backup's confirmation alone
        QCOMPARE(lastLogLine(s.window), QStringLiteral("Sauvegarde terminée."));
    }

private:
    // Every file of a folder with its bytes.
    static QMap<QString, QByteArray> contentsOf(const QString& folder) {
        QMap<QString, QByteArray> contents;
        for (const QString& name : filesIn(folder))
            contents.insert(name, readFile(QDir(folder).filePath(name)));
        return contents;
    }

    // The processes this program started that still run (gbak, the restore helper).
    static int childProcesses() {
        int count = 0;
        const QFileInfoList tasks =
            QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& task : tasks) {
            QFile children(task.filePath() + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& pid : children.readAll().split(' ')) {
                if (!pid.trimmed().isEmpty())
                    ++count;
            }
        }
        return count;
    }

    QString path(const char* relative) const { return m_folder->filePath(QLatin1String(relative)); }
    QString folder() const { return m_folder->path(); }

    QTemporaryDir m_shared;
    QString m_largeLocal;
    QString m_largeBackup;
    QString m_largeOnServer;
    std::unique_ptr<QTemporaryDir> m_folder;
};

GB_APP_TEST_MAIN(TestLongOperations)
#include "test_longoperations.moc"
