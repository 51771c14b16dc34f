// Gardebase run from the command line, end to end: the built program, started without any
// display, backs up a database of this computer (the engine's services) and one of the loopback
// server (gbak), fails cleanly, and refuses bad arguments; and how its arguments and dated log
// lines are read and written.
#include "app/commandline.h"
#include "app/commandlinelog.h"
#include "localdb/backupheader.h"
#include "ops/backuprecord.h"
#include "ops/failurereason.h"
#include "settings/settingsfile.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <ctime>
#include <optional>

#include <signal.h>

namespace {

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

#define REQUIRE_SERVER()                                                                                     \
    if (fixtures::testServer().isEmpty())                                                                    \
    QFAIL("GARDEBASE_TEST_FB_SERVER is not set: run the tests with scripts/test")

// Whether the process catches SIGTERM: from the moment the program has put a handler in place,
// read from the kernel's own account of the process.
const char* const VerificationLine = "Vérification de la sauvegarde...";

// What a run printed between its dated first and last lines, each line followed by "\n"; the
// whole output, marked, when those two lines are not dated.
QString undated(const QString& out) {
    static const QRegularExpression dated(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S"));
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2 || !dated.match(lines.first()).hasMatch() || !dated.match(lines.last()).hasMatch())
        return QStringLiteral("(no dated first and last line) ") + out;
    lines = lines.mid(1, lines.size() - 2);
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The same without the outcome line that ends a run which began.
QString beforeOutcome(const QString& out) {
    QStringList lines = undated(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && (lines.last().startsWith(QStringLiteral("\u2714 ")) ||
                             lines.last().startsWith(QStringLiteral("\u2716 "))))
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool catchesSigterm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_folder = std::make_unique<QTemporaryDir>();
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid() && m_folder->isValid() && m_temporary->isValid());
    }

    void localDatabase() {
        const QString database = path("Famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("sauvegardes/Famille.FBK"); // the folder is made on the way

        Run run = gardebase({"--sauvegarde", database, backup, "--verifier"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QStringList lines = beforeOutcome(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 2, qPrintable(run.out));
        QVERIFY(lines.contains("Vérification de la sauvegarde..."));
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"Sauvegarde terminée.", "Sauvegarde vérifiée."}));
        // The outcome line as the window gives it, then the dated last line; the services' own
        // lines only with --detail.
        QVERIFY2(undated(run.out).endsWith("vérifiée : oui\n"), qPrintable(run.out));
        QVERIFY2(run.out.trimmed().endsWith(" Sauvegarde : réussie"), qPrintable(run.out));
        QVERIFY2(!run.out.contains("gbak:"), qPrintable(run.out));
        QVERIFY(backupheader::isGbakBackupFile(backup));
        QCOMPARE(filesIn(path("sauvegardes")), (QStringList{"Famille.FBK", "Famille.FBK.json"}));
        checkJournal({"Sauvegarde", database, backup}, "réussie");

        // Again, keeping one dated copy: the first backup stays under its date, with its record.
        const QByteArray first = readFile(backup);
        const QByteArray firstRecord = readFile(backup + ".json");
        run = gardebase({"--sauvegarde", database, backup, "--garder", "1"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QStringList files = filesIn(path("sauvegardes"));
        QCOMPARE(files.size(), 4);
        QCOMPARE(files.at(3), files.at(2) + ".json");
        QCOMPARE(readFile(path("sauvegardes/") + files.at(2)), first);
        QCOMPARE(readFile(path("sauvegardes/") + files.at(3)), firstRecord);
        QVERIFY(run.out.contains("Sauvegarde précédente conservée : " + path("sauvegardes/") + files.at(2)));
    }

    // --seulement-si-changee: a database still as its verified backup left it is not backed up
    // again, and the run says so; the state is kept only where this program's engine holds the
    // file for itself (ServerMode Super): in Classic, other processes write the same file while
    // the backup holds it, so nothing is kept and every run backs up.
    void onlyIfChanged_data() {
        QTest::addColumn<QString>("serverMode");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("Super") << "Super" << true;
        QTest::newRow("Classic") << "Classic" << false;
    }
    void onlyIfChanged() {
        QFETCH(QString, serverMode);
        QFETCH(bool, unchanged);
        const QString database = path("Famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("sauvegardes/Famille.FBK");
        // The engine's configuration as this run's own (the plugins stay where they are).
        const QString root = m_temporary->filePath("firebird");
        QVERIFY(QDir().mkpath(root));
        writeFile(root + "/firebird.conf", "ServerMode = " + serverMode.toUtf8() + "\n");
        QVERIFY(QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl"), root + "/intl"));
        QProcessEnvironment environment = displayFreeEnvironment();
        environment.insert("FIREBIRD", root);

        Run run = gardebase({"--sauvegarde", database, backup, "--verifier", "--seulement-si-changee"},
                            environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QDateTime written = QFileInfo(backup).lastModified();
        const std::optional<backuprecord::Record> record = backuprecord::read(backup).record;
        QVERIFY(record);
        QCOMPARE(record->databaseState.has_value(), unchanged);

        run = gardebase(
            {"--sauvegarde", database, backup, "--verifier", "--garder", "3", "--seulement-si-changee"},
            environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        if (unchanged) {
            QCOMPARE(undated(run.out), "Base inchangée depuis la sauvegarde du " +
                                           backuprecord::shownDate(record->made) + " : rien à faire.\n");
            QVERIFY2(run.out.trimmed().endsWith(" Sauvegarde : base inchangée, rien à faire"),
                     qPrintable(run.out));
            QCOMPARE(QFileInfo(backup).lastModified(), written);
            QCOMPARE(filesIn(path("sauvegardes")), (QStringList{"Famille.FBK", "Famille.FBK.json"}));
            checkJournal({"Sauvegarde", database, backup}, "base inchangée, rien à faire");
        } else {
            QVERIFY2(run.out.contains("Sauvegarde terminée."), qPrintable(run.out));
            QVERIFY2(run.out.trimmed().endsWith(" Sauvegarde : réussie"), qPrintable(run.out));
            QCOMPARE(filesIn(path("sauvegardes")).size(), 4);
        }
    }

    // A proven copy in a second place: named on the command line, or the settings' place. A
    // place that is not there never spoils the backup: it is made and said good, the last line
    // says why there is no copy.
    void secondPlace() {
        const QString database = path("Famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("sauvegardes/Famille.FBK");
        QVERIFY(QDir().mkpath(path("usb")));

        Run run = gardebase({"--sauvegarde", database, backup, "--copie-vers", path("usb")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(filesIn(path("usb")), (QStringList{"Famille.FBK", "Famille.FBK.json"}));
        QCOMPARE(readFile(path("usb/Famille.FBK")), readFile(backup));
        QCOMPARE(readFile(path("usb/Famille.FBK.json")), readFile(backup + ".json"));
        QVERIFY2(run.out.contains(" ; copie : vérifiée sur le dossier " + path("usb") + "\n"),
                 qPrintable(run.out));

        run = gardebase({"--sauvegarde", database, backup, "--copie-vers", path("absent")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(" ; copie : non faite : le dossier " + path("absent") +
                                  " n'est pas accessible (disque débranché ou partage absent ?)\n"),
                 qPrintable(run.out));
        QVERIFY2(run.out.trimmed().endsWith(" Sauvegarde : réussie"), qPrintable(run.out));
        QVERIFY(!QFileInfo::exists(path("absent")));

        // The settings' place, beside the journal.
        QString journal;
        QDirIterator entries(m_home->path(),
                             QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            if (QFileInfo(entries.next()).fileName() == QLatin1String("journal.txt"))
                journal = entries.filePath();
        }
        QVERIFY(!journal.isEmpty());
        const QString settings = QFileInfo(journal).absolutePath() + "/user_config.ini";
        {
            SettingsFile file(settings);
            file.writeString("Copie", "Dossier", path("cle"));
            file.writeInteger("Copie", "Garder", 0);
        }
        QVERIFY(QDir().mkpath(path("cle")));
        run = gardebase({"--sauvegarde", database, backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(filesIn(path("cle")), (QStringList{"Famille.FBK", "Famille.FBK.json"}));
        QCOMPARE(readFile(path("cle/Famille.FBK")), readFile(backup));

        // A restore from that copy brings it back here first; nothing of it is left here.
        run = gardebase({"--restauration", path("Restauree.fdb"), path("cle/Famille.FBK")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains("Copie de la sauvegarde sur cet ordinateur avant la restauration...\n"),
                 qPrintable(run.out));
        QVERIFY(QFileInfo(path("Restauree.fdb")).isFile());
        QCOMPARE(filesIn(folder()).filter(".ramenee"), QStringList());
    }

    void serverDatabase() {
        REQUIRE_SERVER();
        const QString database = fixtures::testServer() + QLatin1Char(':') + path("serveur.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        const QString backup = path("serveur.fbk");

        const Run run = gardebase({"--sauvegarde", database, backup, "--verifier", "--detail"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(undated(run.out).startsWith(
                     "Sauvegarde par Gbak.\nExécution commande: ISC_PASSWORD=******** \"gbak\" -B"),
                 qPrintable(run.out));
        QVERIFY(run.out.contains("gbak:creating file " + backup));
        QVERIFY(beforeOutcome(run.out).endsWith("Sauvegarde terminée.\nSauvegarde vérifiée.\n"));
        QVERIFY(!run.out.contains(fixtures::testServerPassword()));
        QVERIFY(backupheader::isGbakBackupFile(backup));
        checkJournal({"Sauvegarde", database, backup}, "réussie");
        // Its record says which way it was made, from which database, and that it was verified.
        const QJsonObject record = QJsonDocument::fromJson(readFile(backup + ".json")).object();
        QCOMPARE(record.value("way").toString(), QStringLiteral("gbak"));
        QCOMPARE(record.value("database").toString(), database);
        QCOMPARE(record.value("size").toInteger(), QFileInfo(backup).size());
        QCOMPARE(record.value("verification").toObject().value("verdict").toString(),
                 QStringLiteral("bonne"));
        QVERIFY(!record.contains("password") &&
                !readFile(backup + ".json").contains(fixtures::testServerPassword().toUtf8()));
    }

    // A failure says why in French, exits with 1 and leaves the existing backup as it was: the
    // backup of a database that has since gone.
    void failure_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::addColumn<QString>("expectedLine");
        // The same reason on both ways, as the window gives it, then in the journal.
        QTest::newRow("local, missing database")
            << false
            << QStringLiteral("La base de données est introuvable : vérifiez son nom et son dossier.\n%1\n");
        QTest::newRow("server, missing database")
            << true << QStringLiteral("Erreurs au cours de la sauvegarde.\n");
    }
    void failure() {
        QFETCH(bool, throughServer);
        QFETCH(QString, expectedLine);
        if (throughServer)
            REQUIRE_SERVER();
        const QString file = path("famille.fdb");
        const QString database = throughServer ? fixtures::testServer() + QLatin1Char(':') + file : file;
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        const QString backup = path("famille.fbk");
        QCOMPARE(fixtures::gbakBackup(database, backup, fixtures::testServerPassword()), QString());
        QVERIFY(QFile::remove(file));
        const QByteArray previous = readFile(backup);

        const Run run = gardebase({"--sauvegarde", database, backup, "--garder", "3"});
        QCOMPARE(run.exitCode, 1);
        const QString reason = failurereason::frenchText(failurereason::Cause::DatabaseMissing,
                                                         failurereason::Operation::Backup);
        QVERIFY2(undated(run.out).endsWith(
                     (expectedLine.contains("%1") ? expectedLine.arg(database) : expectedLine) +
                     "✖ Erreur : " + reason + "\n"),
                 qPrintable(run.out));
        QVERIFY2(run.out.trimmed().endsWith(" Sauvegarde : échec : " + reason), qPrintable(run.out));
        QCOMPARE(readFile(backup), previous);
        QCOMPARE(filesIn(folder()), QStringList{"famille.fbk"});
        checkJournal({"Sauvegarde", database, backup}, "échec : " + reason);
    }

    // Nobody is there to confirm that a file which is no backup of this database may go.
    void fileThatIsNoBackupIsKept() {
        const QString database = path("famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("famille.fbk");
        writeFile(backup, "une lettre, pas une sauvegarde");

        const Run run = gardebase({"--sauvegarde", database, backup});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(undated(run.out).startsWith(
                     "Attention : ce fichier n'est pas une sauvegarde de base de données.\n"),
                 qPrintable(run.out));
        QCOMPARE(readFile(backup), QByteArray("une lettre, pas une sauvegarde"));
        QCOMPARE(filesIn(folder()), (QStringList{"famille.fbk", "famille.fdb"}));
    }

    // SIGTERM (a scheduler that gives up, a shutdown) or SIGINT (Ctrl+C) stops the backup: the
    // temporary file goes, the previous backup stays, the status is 1.
    void signalStopsTheBackup_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("sentAfter"); // the output the signal waits for; empty: none
        // Empty: as soon as the program catches the signal, while it still opens the database
        // and before the service has started, where a stop finds nothing to end yet.
        QTest::newRow("local, SIGTERM, before the backup starts") << false << int(SIGTERM) << QString();
        QTest::newRow("local, SIGTERM, in the rows")
            << false << int(SIGTERM) << "writing data for table GRANDE";
        QTest::newRow("server, SIGINT, in the rows")
            << true << int(SIGINT) << "writing data for table GRANDE";
        // The test restore of the new backup, once the program has said it begins.
        QTest::newRow("local, SIGTERM, in the verification")
            << false << int(SIGTERM) << QString::fromUtf8(VerificationLine);
        QTest::newRow("local, SIGINT, in the verification")
            << false << int(SIGINT) << QString::fromUtf8(VerificationLine);
        QTest::newRow("server, SIGTERM, in the verification")
            << true << int(SIGTERM) << QString::fromUtf8(VerificationLine);
    }
    void signalStopsTheBackup() {
        QFETCH(bool, throughServer);
        QFETCH(int, signalNumber);
        QFETCH(QString, sentAfter);
        if (throughServer)
            REQUIRE_SERVER();
        const QString file = path("grande.fdb");
        const QString database = throughServer ? fixtures::testServer() + QLatin1Char(':') + file : file;
        QCOMPARE(fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword()),
                 QString());
        // Enough rows for the backup to last a few seconds.
        fixtures::runIsql(
            database,
            QStringLiteral("create table GRANDE (ID integer, TEXTE varchar(400));\ncommit;\n"
                           "set term ^ ;\nexecute block as declare i integer = 0; begin while (i < "
                           "400000) do begin insert into GRANDE values (:i, lpad(:i, 400, 'x')); "
                           "i = i + 1; end end^\nset term ; ^\ncommit;\n"),
            fixtures::testServerPassword());
        const QString backup = path("grande.fbk");
        QCOMPARE(fixtures::gbakBackup(database, backup, fixtures::testServerPassword()), QString());
        const QByteArray previous = readFile(backup);

        QProcess process;
        process.setProcessEnvironment(displayFreeEnvironment());
        process.setWorkingDirectory(folder());
        QString out;
        const bool verify = sentAfter == QString::fromUtf8(VerificationLine);
        process.start(QStringLiteral(GARDEBASE_PROGRAM),
                      QStringList{"--sauvegarde", database, backup, "--detail"} +
                          (verify ? QStringList{"--verifier"} : QStringList()));
        if (sentAfter.isEmpty()) {
            QVERIFY(process.waitForStarted());
            // Looked at closely: the time before the backup starts is short.
            QElapsedTimer waited;
            waited.start();
            while (!catchesSigterm(process.processId()) && waited.elapsed() < 20000)
                QThread::usleep(200);
            QVERIFY(catchesSigterm(process.processId()));
        }
        while (!out.contains(sentAfter) && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(1000);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        // In the verification: once its test restore writes.
        QElapsedTimer restoring;
        restoring.start();
        while (verify && !verificationWritten() && restoring.elapsed() < 60000)
            QThread::msleep(5);
        QVERIFY2(process.state() == QProcess::Running, qPrintable(out));
        ::kill(pid_t(process.processId()), signalNumber);
        // Within a few seconds, whatever the phase.
        QVERIFY2(process.waitForFinished(10000), qPrintable(out.right(500)));
        out += QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(undated(out).endsWith("Opération arrêtée par l'utilisateur.\n"), qPrintable(out.right(500)));
        QVERIFY2(out.trimmed().endsWith(" Sauvegarde : arrêtée par l'utilisateur"),
                 qPrintable(out.right(500)));
        QCOMPARE(readFile(backup), previous);
        QCOMPARE(filesIn(folder()), (QStringList{"grande.fbk", "grande.fdb"}));
        QCOMPARE(entriesIn(m_temporary->path()), QStringList());
        checkJournal({"Sauvegarde", database, backup}, "arrêtée par l'utilisateur");
    }

    // A run killed in the middle of its verification leaves its test database behind; the next
    // run removes it, and what a killed run left beside the backup, but never the files of a
    // run that is still under way (here, paused).
    void killedRunLeavesNothingForTheNext() {
        const QString database = path("grande.fdb");
        QCOMPARE(makeLargeDatabase(database), QString());
        const QString backup = path("grande.fbk");
        QCOMPARE(fixtures::gbakBackup(database, backup, fixtures::testServerPassword()), QString());
        const QByteArray previous = readFile(backup);

        // Killed once its test restore has begun. The engine it runs keeps its lock table in a
        // folder of its own: a process killed inside the engine's shared lock may leave it held
        // for good, which would stop every later engine of that folder (an engine matter, not
        // what this test is about).
        QProcess killed;
        QTemporaryDir killedLocks;
        QProcessEnvironment killedEnvironment = displayFreeEnvironment();
        killedEnvironment.insert("FIREBIRD_LOCK", killedLocks.path());
        QVERIFY(startUntilVerifying(killed, {"--sauvegarde", database, backup, "--verifier"}, {},
                                    killedEnvironment));
        ::kill(pid_t(killed.processId()), SIGKILL);
        QVERIFY(killed.waitForFinished(10000));
        const QStringList left = entriesIn(m_temporary->path());
        QVERIFY2(!left.isEmpty(), "the killed run left nothing to clean");
        QCOMPARE(readFile(backup), previous);

        // The verification folder of a run under way: its lock is held by a live process (this
        // one, in the program's own form).
        const QString live = m_temporary->filePath("gardebase-verification-enc0urs");
        QVERIFY(QDir().mkpath(live));
        writeFile(live + "/verification.fdb", "en cours d'écriture");
        QLockFile liveLock(live + ".verrou");
        liveLock.setStaleLockTime(0);
        QVERIFY(liveLock.tryLock(0));

        const Run next = gardebase({"--sauvegarde", database, backup, "--verifier"});
        QVERIFY2(next.exitCode == 0, qPrintable(next.out + next.err));
        QVERIFY2(beforeOutcome(next.out).endsWith("Sauvegarde terminée.\nSauvegarde vérifiée.\n"),
                 qPrintable(next.out));
        // The killed run's files are gone, beside the backup too; the live run's are there still.
        QCOMPARE(entriesIn(m_temporary->path()),
                 (QStringList{"gardebase-verification-enc0urs", "gardebase-verification-enc0urs.verrou"}));
        QCOMPARE(readFile(live + "/verification.fdb"), QByteArray("en cours d'écriture"));
        QCOMPARE(filesIn(folder()), (QStringList{"grande.fbk", "grande.fbk.json", "grande.fdb"}));
    }

    // Two runs to one backup file: the second refuses at once and says which run writes it; the
    // first, whose temporary file nobody touched, ends as if alone.
    void oneWriterPerBackupFile_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("local") << false;
        QTest::newRow("server") << true;
    }
    void oneWriterPerBackupFile() {
        QFETCH(bool, throughServer);
        if (throughServer)
            REQUIRE_SERVER();
        const QString file = path("grande.fdb");
        const QString database = throughServer ? fixtures::testServer() + QLatin1Char(':') + file : file;
        QCOMPARE(makeLargeDatabase(database), QString());
        const QString backup = path("grande.fbk");

        QProcess first;
        first.setProcessEnvironment(displayFreeEnvironment());
        first.setWorkingDirectory(folder());
        first.start(QStringLiteral(GARDEBASE_PROGRAM), {"--sauvegarde", database, backup, "--detail"});
        QString out;
        while (!out.contains("writing data for table GRANDE") && first.state() != QProcess::NotRunning) {
            first.waitForReadyRead(1000);
            out += QString::fromUtf8(first.readAllStandardOutput());
        }
        QVERIFY2(first.state() == QProcess::Running, qPrintable(out));
        ::kill(pid_t(first.processId()), SIGSTOP);
        const QStringList writing = filesIn(folder());

        const Run second = gardebase({"--sauvegarde", database, backup});
        ::kill(pid_t(first.processId()), SIGCONT);
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(undated(second.out)
                     .startsWith(QStringLiteral("Une autre sauvegarde vers ce fichier est en cours "
                                                "(Gardebase, processus %1) : attendez qu'elle se "
                                                "termine.\n")
                                     .arg(first.processId())),
                 qPrintable(second.out));
        QCOMPARE(filesIn(folder()).size(), writing.size()); // nothing of the first's removed

        QVERIFY(first.waitForFinished(60000));
        out += QString::fromUtf8(first.readAllStandardOutput());
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(beforeOutcome(out).endsWith("Sauvegarde terminée.\n"), qPrintable(out.right(300)));
        QVERIFY(backupheader::isGbakBackupFile(backup));
        QCOMPARE(filesIn(folder()), (QStringList{"grande.fbk", "grande.fbk.json", "grande.fdb"}));
    }

    // With no locale at all (cron, systemd), an accented name reaches the engine and gbak whole,
    // and a backup folder that does not exist yet is made, on both ways.
    void accentedNamesWithoutLocale_data() {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("local, by the service") << false;
        QTest::newRow("server, by gbak") << true;
    }
    void accentedNamesWithoutLocale() {
        QFETCH(bool, throughServer);
        if (throughServer)
            REQUIRE_SERVER();
        // Made under a plain name, then given its accents: the test itself may run without a
        // locale too.
        const QString plain = path("Genealogie/Famille.fdb");
        QVERIFY(QDir().mkpath(path("Genealogie")));
        const QString server = throughServer ? fixtures::testServer() + QLatin1Char(':') : QString();
        QCOMPARE(fixtures::createLignoramaDatabase(server + plain, true, fixtures::testServerPassword()),
                 QString());
        QVERIFY(QDir().rename(path("Genealogie"), path("Généalogie")));
        const QString database = server + path("Généalogie/Famille.fdb");
        const QString backup = path("Généalogie/sauvegardes de Noël/Famille.FBK");

        QProcessEnvironment environment = displayFreeEnvironment();
        for (const QString& name : environment.keys()) {
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith("LC_"))
                environment.remove(name);
        }
        const Run run = gardebase({"--sauvegarde", database, backup, "--verifier"}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(beforeOutcome(run.out).endsWith("Sauvegarde terminée.\nSauvegarde vérifiée.\n"),
                 qPrintable(run.out));
        QCOMPARE(backupheader::readBackupHeader(backup).value().databaseName,
                 throughServer ? database : path("Généalogie/Famille.fdb"));
        checkJournal({"Sauvegarde", database, backup}, "réussie");
    }

    // A restore from the command line, as the window's: a new database, named only once
    // complete; an existing one refused unless --mettre-de-cote moves it aside first.
    void restore_data() {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("new database") << false << false << false;
        QTest::newRow("existing database, refused") << false << true << false;
        QTest::newRow("existing database, set aside") << false << true << true;
        QTest::newRow("new database on the server") << true << false << false;
    }
    void restore() {
        QFETCH(bool, onServer);
        QFETCH(bool, existing);
        QFETCH(bool, setAside);
        if (onServer)
            REQUIRE_SERVER();
        QCOMPARE(fixtures::createLignoramaDatabase(path("source.fdb")), QString());
        fixtures::runIsql(
            path("source.fdb"),
            QStringLiteral("create table PERSONNE (ID integer);\ninsert into PERSONNE values (42);\n"
                           "commit;\n"),
            fixtures::testServerPassword());
        const QString backup = path("source.fbk");
        QCOMPARE(fixtures::gbakBackup(path("source.fdb"), backup, fixtures::testServerPassword()), QString());
        const QString file = path("Famille.fdb");
        const QString database = onServer ? fixtures::testServer() + QLatin1Char(':') + file : file;
        if (existing)
            QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QByteArray before = readFile(file);

        const Run run = gardebase(QStringList{"--restauration", database, backup} +
                                  (setAside ? QStringList{"--mettre-de-cote"} : QStringList()));
        if (existing && !setAside) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(readFile(file), before);
            QVERIFY2(run.out.contains("--mettre-de-cote"), qPrintable(run.out));
            QVERIFY2(run.out.trimmed().endsWith(" Restauration : échec : " +
                                                run.out.section("✖ Erreur : ", 1).section('\n', 0, 0)),
                     qPrintable(run.out));
            QCOMPARE(filesIn(folder()), (QStringList{"Famille.fdb", "source.fbk", "source.fdb"}));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(undated(run.out).contains(QStringLiteral("\n\u2714 Base de données : ") + database +
                                           " ; taille : "),
                 qPrintable(run.out));
        QVERIFY2(run.out.trimmed().endsWith(" Restauration : réussie"), qPrintable(run.out));
        QVERIFY2(fixtures::runIsql(database, QStringLiteral("select ID from PERSONNE;\n"),
                                   fixtures::testServerPassword())
                     .contains(QLatin1String("42")),
                 qPrintable(run.out));
        QStringList files = filesIn(folder());
        if (setAside) {
            QCOMPARE(files.size(), 4);
            QVERIFY2(files.at(1).startsWith("Famille_avant-restauration_"), qPrintable(files.join(' ')));
            // The old database, kept whole (its header aside, which even a look rewrites).
            QCOMPARE(QFileInfo(path(files.at(1))).size(), qint64(before.size()));
            const QString tables = fixtures::runIsql(
                path(files.at(1)),
                QStringLiteral("select 'PERSONNE:' || count(*) from RDB$RELATIONS where RDB$RELATION_NAME = "
                               "'PERSONNE';\n"),
                fixtures::testServerPassword());
            QVERIFY2(tables.contains(QLatin1String("PERSONNE:0")), qPrintable(tables));
        } else {
            QCOMPARE(files, (QStringList{"Famille.fdb", "source.fbk", "source.fdb"}));
        }
        checkJournal({"Restauration", database, backup}, "réussie");
    }

    // A restore from a dated copy chosen by its name: the data of that day comes back, not the
    // later backup's, and the copy keeps its record.
    void restoreFromDatedCopy() {
        const QString database = path("Famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString people =
            QStringLiteral("select 'PERSONNES=' || count(*) || '/' || sum(ID) from PERSONNE;\n");
        fixtures::runIsql(database, QStringLiteral("create table PERSONNE (ID integer);\ncommit;\n"
                                                   "insert into PERSONNE values (1);\n"
                                                   "insert into PERSONNE values (2);\ncommit;\n"));
        QVERIFY(fixtures::runIsql(database, people).contains(QLatin1String("PERSONNES=2/3")));
        const QString backup = path("sauvegardes/Famille.FBK");
        Run run = gardebase({"--sauvegarde", database, backup, "--garder", "2"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QByteArray firstRecord = readFile(backup + ".json");
        QVERIFY(!firstRecord.isEmpty());
        // The first backup made an hour before: its copy is named by that time, never by the
        // second backup's, without waiting for the clock.
        const QDateTime made = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
        {
            QFile first(backup);
            QVERIFY(first.open(QIODevice::ReadOnly));
            QVERIFY(first.setFileTime(made, QFileDevice::FileModificationTime));
        }
        fixtures::runIsql(database, QStringLiteral("delete from PERSONNE where ID = 1;\n"
                                                   "insert into PERSONNE values (3);\n"
                                                   "insert into PERSONNE values (4);\ncommit;\n"));
        QVERIFY(fixtures::runIsql(database, people).contains(QLatin1String("PERSONNES=3/9")));
        run = gardebase({"--sauvegarde", database, backup, "--garder", "2"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QString copyName = "Famille_" + made.toString("yyyy-MM-dd_HHmmss") + ".FBK";
        const QStringList backups{"Famille.FBK", "Famille.FBK.json", copyName, copyName + ".json"};
        QCOMPARE(filesIn(path("sauvegardes")), backups);

        const QString restored = path("Nouvelle.fdb");
        run = gardebase({"--restauration", restored, path("sauvegardes/") + copyName});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QString found = fixtures::runIsql(restored, people);
        QVERIFY2(found.contains(QLatin1String("PERSONNES=2/3")), qPrintable(found));
        // The copy and its record are left as they were.
        QCOMPARE(filesIn(path("sauvegardes")), backups);
        QCOMPARE(readFile(path("sauvegardes/") + copyName + ".json"), firstRecord);
        checkJournal({"Restauration", restored, path("sauvegardes/") + copyName}, "réussie");
    }

    // Names relative to the working folder are those of its files: the backup takes the way
    // of a file of this computer, and its header, the output and the journal give full names,
    // so that a later run with the full names finds the backup of the same database.
    // --verifier-fichier: exit 0 for a backup that restores whole and is the one its record
    // describes; 1, with the French reason on the outcome line and the dated last line, for one
    // byte changed since; a backup without record is proven by the test restore alone and gets
    // one.
    void verifyFile_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("good") << "" << 0 << "Empreinte SHA-256 conforme à la fiche.";
        QTest::newRow("one flipped byte") << "flip" << 1 << "✖ Erreur : La sauvegarde a été modifiée depuis";
        QTest::newRow("no record")
            << "no record" << 0
            << "Aucune fiche : la sauvegarde n'est vérifiée que par une restauration à "
               "l'essai.";
    }
    void verifyFile() {
        QFETCH(QString, change);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const QString database = path("Famille.fdb");
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());
        const QString backup = path("Famille « été ».FBK");
        Run run = gardebase({"--sauvegarde", database, backup, "--verifier"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        if (change == "flip") {
            QByteArray bytes = readFile(backup);
            bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x01);
            writeFile(backup, bytes);
        } else if (change == "no record") {
            QVERIFY(QFile::remove(backup + ".json"));
        }

        run = gardebase({"--verifier-fichier", backup});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(undated(run.out).startsWith("Calcul de l'empreinte SHA-256...\n"), qPrintable(run.out));
        QVERIFY2(run.out.contains(said), qPrintable(run.out));
        QVERIFY2(run.out.section('\n', 0, 0).endsWith(" Vérification de " + backup), qPrintable(run.out));
        QVERIFY(QFileInfo::exists(backup + ".json"));
        if (exitCode == 0) {
            QVERIFY2(
                beforeOutcome(run.out).endsWith("Vérification de la sauvegarde...\nSauvegarde vérifiée.\n"),
                qPrintable(run.out));
            QVERIFY2(undated(run.out).contains("\n✔ Sauvegarde vérifiée : " + backup), qPrintable(run.out));
            QVERIFY2(run.out.trimmed().endsWith(" Vérification : réussie"), qPrintable(run.out));
            checkJournal({"Vérification", QString(), backup}, "réussie");
        } else {
            QVERIFY2(!run.out.contains("Vérification de la sauvegarde..."), qPrintable(run.out));
            QVERIFY2(
                run.out.trimmed().section('\n', -1).contains(" Vérification : échec : La sauvegarde a été "
                                                             "modifiée depuis"),
                qPrintable(run.out));
            checkJournal({"Vérification", QString(), backup}, "échec : La sauvegarde a été modifiée");
        }
        QCOMPARE(filesIn(folder()),
                 (QStringList{"Famille « été ».FBK", "Famille « été ».FBK.json", "Famille.fdb"}));
    }

    void relativeNamesAreMadeFull() {
        QCOMPARE(fixtures::createLignoramaDatabase(path("Famille.fdb")), QString());
        Run run = gardebase({"--sauvegarde", "Famille.fdb", "backup/Famille.FBK"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(!run.out.contains("Gbak"), qPrintable(run.out));
        const QString backup = path("backup/Famille.FBK");
        QCOMPARE(backupheader::readBackupHeader(backup).value().databaseName, path("Famille.fdb"));
        checkJournal({"Sauvegarde", path("Famille.fdb"), backup}, "réussie");

        run = gardebase({"--sauvegarde", path("Famille.fdb"), backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        run = gardebase({"--sauvegarde", "./Famille.fdb", "./backup/../backup/Famille.FBK"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        checkJournal({"Sauvegarde", path("Famille.fdb"), backup}, "réussie");
    }

    void badArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown option")
            << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--vite"} << "Option inconnue : --vite";
        QTest::newRow("unknown command") << QStringList{"--copie", "/a.fdb"} << "Option inconnue : --copie";
        QTest::newRow("no names") << QStringList{"--sauvegarde"} << "--sauvegarde attend deux noms";
        QTest::newRow("one name") << QStringList{"--sauvegarde", "/a.fdb"} << "--sauvegarde attend deux noms";
        QTest::newRow("three names") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "c.fbk"}
                                     << "--sauvegarde attend deux noms";
        QTest::newRow("empty name") << QStringList{"--sauvegarde", " ", "b.fbk"}
                                    << "Le nom de la base de données est vide.";
        QTest::newRow("keep without number") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--garder"}
                                             << "L'option --garder attend un nombre";
        QTest::newRow("keep too many")
            << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--garder", "100"}
            << "L'option --garder attend un nombre de 0 à 99 ou « calendrier » (reçu : « 100 »)";
        QTest::newRow("keep negative") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--garder", "-1"}
                                       << "L'option --garder attend un nombre";
        QTest::newRow("keep words") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--garder", "trois"}
                                    << "L'option --garder attend un nombre";
        QTest::newRow("twice") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--verifier", "--verifier"}
                               << "L'option --verifier est donnée deux fois.";
        QTest::newRow("help and more")
            << QStringList{"--help", "--sauvegarde"} << "ne prend pas d'autre argument";
        QTest::newRow("command not first") << QStringList{"/a.fdb", "--sauvegarde", "b.fbk"}
                                           << "La commande doit commencer par --sauvegarde";
        // A single dash is an option too, never a reason to open the window.
        QTest::newRow("single dash command")
            << QStringList{"-sauvegarde", "/a.fdb", "b.fbk"}
            << "Option inconnue : -sauvegarde (vouliez-vous dire --sauvegarde ?)";
        QTest::newRow("single dash option") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "-verifier"}
                                            << "Option inconnue : -verifier (vouliez-vous dire --verifier ?)";
        QTest::newRow("unknown short option") << QStringList{"-x"} << "Option inconnue : -x";
        QTest::newRow("a dash alone") << QStringList{"-"} << "Option inconnue : -";
        QTest::newRow("single dash after a name")
            << QStringList{"/a.fdb", "-v"} << "La commande doit commencer par --sauvegarde";
        QTest::newRow("accented option") << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--vérifier"}
                                         << "Option inconnue : --vérifier (vouliez-vous dire --verifier ?)";
        QTest::newRow("option before the command")
            << QStringList{"--detail", "--sauvegarde", "/a.fdb", "b.fbk"}
            << "La commande doit commencer par --sauvegarde, --restauration, --verifier-fichier, --rappel, "
               "--help ou --version.";
        // A verification names one file, with --detail as its only option.
        QTest::newRow("verify file, no name")
            << QStringList{"--verifier-fichier"}
            << "--verifier-fichier attend un nom : le fichier de sauvegarde.";
        QTest::newRow("verify file, two names")
            << QStringList{"--verifier-fichier", "/a.fbk", "/b.fbk"} << "--verifier-fichier attend un nom";
        QTest::newRow("verify file, empty name")
            << QStringList{"--verifier-fichier", " "} << "Le nom du fichier de sauvegarde est vide.";
        QTest::newRow("verify file, verify") << QStringList{"--verifier-fichier", "/a.fbk", "--verifier"}
                                             << "L'option --verifier ne s'emploie qu'avec --sauvegarde.";
        QTest::newRow("verify file, accented")
            << QStringList{"--vérifier-fichier", "/a.fbk"}
            << "Option inconnue : --vérifier-fichier (vouliez-vous dire --verifier-fichier ?)";
        // A restore has its own options, and two names in the same order as a backup.
        QTest::newRow("restore, one name")
            << QStringList{"--restauration", "/a.fdb"}
            << "--restauration attend deux noms : la base de données à créer, puis le fichier de sauvegarde.";
        QTest::newRow("restore, empty backup name")
            << QStringList{"--restauration", "/a.fdb", "\t "} << "Le nom du fichier de sauvegarde est vide.";
        QTest::newRow("restore, verify") << QStringList{"--restauration", "/a.fdb", "b.fbk", "--verifier"}
                                         << "L'option --verifier ne s'emploie qu'avec --sauvegarde.";
        QTest::newRow("wait too long")
            << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--attendre", "241"}
            << "L'option --attendre attend un nombre de minutes de 0 à 240 (reçu : « 241 »).";
        QTest::newRow("copy without folder")
            << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--copie-vers", " "}
            << "L'option --copie-vers attend un dossier.";
        QTest::newRow("restore, copy")
            << QStringList{"--restauration", "/a.fdb", "b.fbk", "--copie-vers", "/media/cle"}
            << "L'option --copie-vers ne s'emploie qu'avec --sauvegarde.";
        QTest::newRow("restore, only if changed")
            << QStringList{"--restauration", "/a.fdb", "b.fbk", "--seulement-si-changee"}
            << "L'option --seulement-si-changee ne s'emploie qu'avec --sauvegarde.";
        QTest::newRow("only if changed, accented")
            << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--seulement-si-changée"}
            << "Option inconnue : --seulement-si-changée (vouliez-vous dire --seulement-si-changee ?)";
        QTest::newRow("verify file, only if changed")
            << QStringList{"--verifier-fichier", "/a.fbk", "--seulement-si-changee"}
            << "L'option --seulement-si-changee ne s'emploie qu'avec --sauvegarde.";
        QTest::newRow("restore, keep") << QStringList{"--restauration", "/a.fdb", "b.fbk", "--garder", "2"}
                                       << "L'option --garder ne s'emploie qu'avec --sauvegarde.";
        QTest::newRow("backup, set aside")
            << QStringList{"--sauvegarde", "/a.fdb", "b.fbk", "--mettre-de-cote"}
            << "L'option --mettre-de-cote ne s'emploie qu'avec --restauration.";
        QTest::newRow("restore, detail twice")
            << QStringList{"--restauration", "/a.fdb", "b.fbk", "--detail", "--detail"}
            << "L'option --detail est donnée deux fois.";
        QTest::newRow("restore, accented option")
            << QStringList{"--restauration", "/a.fdb", "b.fbk", "--mettre-de-côté"}
            << "Option inconnue : --mettre-de-côté (vouliez-vous dire --mettre-de-cote ?)";
        QTest::newRow("single dash restore")
            << QStringList{"-restauration", "/a.fdb", "b.fbk"} << "(vouliez-vous dire --restauration ?)";
    }
    void badArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Run run = gardebase(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY(run.err.contains("Gardebase --help"));
        QCOMPARE(run.out, QString());
        QCOMPARE(filesIn(folder()), QStringList());
    }

    void helpAndVersion() {
        const Run shortHelp = gardebase({"-h"});
        QCOMPARE(shortHelp.exitCode, 0);
        const Run help = gardebase({"--help"});
        QCOMPARE(help.out, shortHelp.out);
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Utilisation :\n"));
        for (const char* line :
             {"Gardebase --sauvegarde BASE FICHIER [--verifier] [--garder N|calendrier]\n                    "
              "   [--copie-vers DOSSIER] [--attendre MINUTES] [--seulement-si-changee]\n",
              "\n  --seulement-si-changee\n",
              "Gardebase --restauration BASE FICHIER [--mettre-de-cote] [--detail]\n",
              "\n  --detail          affiche aussi les lignes de gbak",
              "Gardebase --verifier-fichier FICHIER [--detail]\n",
              "\nCode de sortie : 0 réussite (sauvegarde bonne pour --verifier-fichier), 1 "
              "échec, 2 arguments\nincorrects.\n"})
            QVERIFY2(help.out.contains(QString::fromUtf8(line)), line);
        const Run version = gardebase({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(QRegularExpression("^Gardebase version \\d+\\.\\d+\\.\\d+\\.\\d+\n$")
                     .match(version.out)
                     .hasMatch(),
                 qPrintable(version.out));
    }

    // What each command and option asks. "@/" stands for the working folder, by which a name
    // relative to it is made full.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("backupFile");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<int>("keep");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<bool>("detail");
        const int backup = commandline::Request::Backup;
        const int restore = commandline::Request::Restore;
        QTest::newRow("backup, everything")
            << QStringList{"--sauvegarde", "/d/Famille.fdb", "/s/Famille.FBK", "--verifier", "--garder", "3",
                           "--detail"}
            << backup << "/d/Famille.fdb"
            << "/s/Famille.FBK" << true << 3 << false << true;
        // -1 stands for the calendar.
        QTest::newRow("backup, by the calendar")
            << QStringList{"--sauvegarde", "/d/Famille.fdb", "/s/Famille.FBK", "--garder", "calendrier"}
            << backup << "/d/Famille.fdb"
            << "/s/Famille.FBK" << false << -1 << false << false;
        QTest::newRow("backup, short")
            << QStringList{"--sauvegarde", "/d/Famille.fdb", "/s/Famille.FBK"} << backup << "/d/Famille.fdb"
            << "/s/Famille.FBK" << false << 0 << false << false;
        // The database first, as for a backup, then the file it is made from; relative names
        // and blanks around them as the window's fields take them.
        QTest::newRow("restore, relative names")
            << QStringList{"--restauration", " Nouvelle.fdb\t", "sauvegardes/Famille.FBK "} << restore
            << "@/Nouvelle.fdb"
            << "@/sauvegardes/Famille.FBK" << false << 0 << false << false;
        QTest::newRow("restore, setting aside, in detail")
            << QStringList{"--restauration", "/d/Famille.fdb", "/s/Famille.FBK", "--mettre-de-cote",
                           "--detail"}
            << restore << "/d/Famille.fdb"
            << "/s/Famille.FBK" << false << 0 << true << true;
        QTest::newRow("restore, options first")
            << QStringList{"--restauration", "--detail", "--mettre-de-cote", "/d/Famille.fdb",
                           "/s/Famille.FBK"}
            << restore << "/d/Famille.fdb"
            << "/s/Famille.FBK" << false << 0 << true << true;
        QTest::newRow("verify a file, relative name, in detail")
            << QStringList{"--verifier-fichier", " sauvegardes/Famille « été ».FBK", "--detail"}
            << int(commandline::Request::VerifyFile) << QString() << "@/sauvegardes/Famille « été ».FBK"
            << false << 0 << false << true;
        QTest::newRow("restore onto a server")
            << QStringList{"--restauration", "serveur:/donnees/Famille.fdb", "Famille.FBK"} << restore
            << "serveur:/donnees/Famille.fdb"
            << "@/Famille.FBK" << false << 0 << false << false;
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QString, database);
        QFETCH(QString, backupFile);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder()));
        const commandline::Request request = commandline::parse(arguments);
        const QString here = QDir::currentPath() + QLatin1Char('/');
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY2(request.problem.isEmpty(), qPrintable(request.problem));
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.database, database.replace("@/", here));
        QCOMPARE(request.backupFile, backupFile.replace("@/", here));
        QTEST(request.verify, "verify");
        QFETCH(int, keep);
        QCOMPARE(request.keepByCalendar, keep < 0);
        if (keep >= 0)
            QCOMPARE(request.keep, keep);
        QTEST(request.setAside, "setAside");
        QTEST(request.detail, "detail");
    }

    // The first and last lines of a run in a log file: local time to the second, whatever the
    // time zone the moment was given in.
    void datedLine_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        const QString text = QStringLiteral("Sauvegarde de /d/Famille.fdb");
        QTest::newRow("evening, milliseconds dropped")
            << QDateTime(QDate(2026, 12, 17), QTime(21, 4, 5, 999)) << "2026-12-17 21:04:05 " + text;
        QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 2), QTime(0, 0))
                                  << "2027-01-02 00:00:00 " + text;
        // Paris is an hour ahead of UTC in winter, two in summer: there, the date changes too.
        QTest::newRow("UTC, winter") << QDateTime(QDate(2026, 12, 17), QTime(20, 4, 5), Qt::UTC)
                                     << "2026-12-17 21:04:05 " + text;
        QTest::newRow("UTC, summer, the next day")
            << QDateTime(QDate(2026, 6, 30), QTime(22, 30, 0), Qt::UTC) << "2026-07-01 00:30:00 " + text;
    }
    void datedLine() {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        // Read in this process's time zone, which the test fixes to Paris's rule (written out:
        // the machine may have no time zone files).
        const QByteArray zone = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        const QString line = commandline::datedLine(when, "Sauvegarde de /d/Famille.fdb");
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
        QCOMPARE(line, expected);
    }

private:
    QString path(const QString& relative) const { return m_folder->filePath(relative); }

    // Everything in a folder, files and folders, hidden ones too.
    static QStringList entriesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // Whether a test restore writes its database in the program's temporary folder.
    bool verificationWritten(const QStringList& known = {}) const {
        for (const QString& entry : entriesIn(m_temporary->path())) {
            if (!known.contains(entry) &&
                QFileInfo::exists(m_temporary->filePath(entry) + "/verification.fdb"))
                return true;
        }
        return false;
    }

    // Starts the program and waits until its test restore has begun: its folder is there, a
    // folder that is none of those already there (`known`).
    bool startUntilVerifying(QProcess& process, const QStringList& arguments, const QStringList& known = {},
                             const std::optional<QProcessEnvironment>& environment = std::nullopt) const {
        process.setProcessEnvironment(environment ? *environment : displayFreeEnvironment());
        process.setWorkingDirectory(folder());
        process.start(QStringLiteral(GARDEBASE_PROGRAM), arguments);
        QString out;
        QElapsedTimer waited;
        waited.start();
        while (process.state() != QProcess::NotRunning && waited.elapsed() < 120000) {
            process.waitForReadyRead(10);
            out += QString::fromUtf8(process.readAllStandardOutput());
            if (!out.contains(QString::fromUtf8(VerificationLine)))
                continue;
            if (verificationWritten(known))
                return true;
        }
        qWarning("%s", qPrintable(out.right(500)));
        return false;
    }

    // A database of this computer or of the server large enough for a backup and its
    // verification to last a few seconds.
    static QString makeLargeDatabase(const QString& database) {
        const QString created =
            fixtures::createLignoramaDatabase(database, true, fixtures::testServerPassword());
        if (!created.isEmpty())
            return created;
        const QString output = fixtures::runIsql(
            database,
            QStringLiteral("create table GRANDE (ID integer, TEXTE varchar(400));\ncommit;\n"
                           "set term ^ ;\nexecute block as declare i integer = 0; begin while (i < "
                           "300000) do begin insert into GRANDE values (:i, lpad(:i, 400, 'x')); "
                           "i = i + 1; end end^\nset term ; ^\ncommit;\n"),
            fixtures::testServerPassword());
        return output.contains(QLatin1String("error"), Qt::CaseInsensitive) ? output : QString();
    }
    QString folder() const { return m_folder->path(); }

    // The program as a scheduler starts it: no display, a home of its own.
    QProcessEnvironment displayFreeEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", m_home->path());
        environment.insert("XDG_CONFIG_HOME", m_home->path() + "/.config");
        environment.insert("XDG_DATA_HOME", m_home->path() + "/.local/share");
        environment.insert("XDG_CACHE_HOME", m_home->path() + "/.cache");
        environment.insert("TMPDIR", m_temporary->path());
        return environment;
    }

    Run gardebase(const QStringList& arguments) const {
        return gardebase(arguments, displayFreeEnvironment());
    }
    Run gardebase(const QStringList& arguments, const QProcessEnvironment& environment) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder());
        process.start(QStringLiteral(GARDEBASE_PROGRAM), arguments);
        if (!process.waitForFinished(300000))
            process.kill();
        Run run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The last line of the journal in the program's settings folder.
    void checkJournal(const QStringList& firstFields, const QString& outcomeStart) const {
        QString journal;
        QDirIterator entries(m_home->path(),
                             QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = entries.next();
            if (entries.fileInfo().isFile() && entries.fileName() == QLatin1String("journal.txt"))
                journal = entry;
        }
        QVERIFY2(!journal.isEmpty(), "no journal.txt");
        const QString text = QString::fromUtf8(readFile(journal));
        const QStringList fields = text.trimmed().split(QLatin1Char('\n')).last().split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields.mid(1, 3), firstFields);
        QVERIFY2(fields.at(6).startsWith(outcomeStart), qPrintable(fields.at(6)));
        QVERIFY(!text.contains(fixtures::testServerPassword()));
    }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_temporary; // the program's temporary folder
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
