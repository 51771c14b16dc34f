// The reasons the log and the journal give for a failed backup or restore. Each text below was
// taken from the real engine, its services and gbak by making the fault here: a full disk (a
// 300 KB tmpfs), a database held by the loopback server, a folder the user cannot write to (as
// an unprivileged user), a text file, a cut and an overwritten backup, a wrong password and a
// closed port on the loopback server, a host name that does not resolve.
#include "ops/failurereason.h"

#include <QTest>

using failurereason::Cause;
using failurereason::Operation;

// QTest keeps every table cell with its meta type, so both enums are declared here to let
// addColumn, the row operators and QFETCH carry them. The macro has to stand at global scope,
// before the first column of that type.
Q_DECLARE_METATYPE(Cause)
Q_DECLARE_METATYPE(Operation)

class TestFailureReason : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs this slot with causeOfRealMessages by the _data suffix and runs that test once
    // for each row. A row streams its values in the order of the columns: operation, text,
    // expected cause. The operation is part of the input because the same words can mean different
    // things: "Backup incomplete" is a full disk on a backup and a damaged file on a restore.
    void causeOfRealMessages_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Cause>("cause");
        const Operation backup = Operation::Backup;
        const Operation restore = Operation::Restore;

        // A full disk: gbak cannot write the backup's end and asks for the next volume.
        QTest::newRow("gbak backup, disk full")
            << backup
            << QStringLiteral(
                   "gbak:10000 records written\nDone with volume #1, \"small/x.gbk\"\tPress return to "
                   "reopen that file, or type a new\n\tname followed by return to open a different "
                   "file.  Name: \n\nERROR: Backup incomplete")
            << Cause::DiskFull;
        // A service gives the same errors in another layout than gbak: no "gbak: ERROR:" prefix,
        // and a dash at the start of each line after the first. Many causes below therefore have
        // one row for each layout, and both must lead to the same cause.
        QTest::newRow("service backup, disk full")
            << backup << QStringLiteral("free disk space exhausted\n-Exiting before completion due to errors")
            << Cause::DiskFull;
        // The deciding words, "No space left on device", come only on the third line. The first
        // line, an I/O error, and "failed to create database" also appear in the rows for a folder
        // that is not writable, so neither can settle the cause.
        QTest::newRow("gbak restore, disk full")
            << restore
            << QStringLiteral(
                   "gbak: ERROR:I/O error during \"write\" operation for file \"/tmp/p/small/r.fdb\"\n"
                   "gbak: ERROR:    Error while trying to write to file\n"
                   "gbak: ERROR:    No space left on device\n"
                   "gbak: ERROR:failed to create database /tmp/p/small/r.fdb\n"
                   "gbak:Exiting before completion due to errors")
            << Cause::DiskFull;
        // Here the deciding line starts with the service's dash instead of gbak's prefix and
        // padding, so the words have to be found inside the text rather than at a fixed place.
        QTest::newRow("service restore, disk full")
            << restore
            << QStringLiteral("I/O error during \"write\" operation for file \"/tmp/p/small/s.fdb\"\n"
                              "-Error while trying to write to file\n-No space left on device\n"
                              "-failed to create database /tmp/p/small/s.fdb\n"
                              "-Exiting before completion due to errors")
            << Cause::DiskFull;

        // An "I/O error during" line opens several unrelated failures. What sets this one apart is
        // the "lock" operation and the line about a database already opened by another engine
        // instance.
        QTest::newRow("gbak backup, database held by a server")
            << backup
            << QStringLiteral("gbak: ERROR:I/O error during \"lock\" operation for file \"/tmp/p/db2.fdb\"\n"
                              "gbak: ERROR:    Database already opened with engine instance, incompatible "
                              "with current\ngbak:Exiting before completion due to errors")
            << Cause::FileInUse;
        // The same two lines in the service's layout. "engine instance" and "incompatible with
        // current" stand on one line here as in gbak's text; only the source literals are split.
        QTest::newRow("service backup, database held by a server")
            << backup
            << QStringLiteral("I/O error during \"lock\" operation for file \"/tmp/p/db2.fdb\"\n"
                              "-Database already opened with engine instance, incompatible with current\n"
                              "-Exiting before completion due to errors")
            << Cause::FileInUse;

        // This message carries no system reason such as "Permission denied": "cannot open backup
        // file" is all there is to go by, and on a backup it must be read as a lack of rights to
        // the destination.
        QTest::newRow("gbak backup, folder not writable")
            << backup
            << QStringLiteral("gbak: ERROR:cannot open backup file /tmp/p/ro/nr.gbk\n"
                              "gbak:Exiting before completion due to errors")
            << Cause::NoRights;
        QTest::newRow("service backup, folder not writable")
            << backup
            << QStringLiteral(
                   "cannot open backup file /tmp/p/ro/nr2.gbk\n-Exiting before completion due to errors")
            << Cause::NoRights;
        // Here the rights are missing on the database being read, not on the folder that receives
        // the backup. Both cases share the cause NoRights, so its sentence has to suit either one.
        QTest::newRow("gbak backup, database not writable")
            << backup
            << QStringLiteral("gbak: ERROR:no permission for read-write access to database /tmp/p/db.fdb\n"
                              "gbak:Exiting before completion due to errors")
            << Cause::NoRights;
        // "open O_CREAT" is the creation of the new database file, where the missing database row
        // further down has a plain "open". Only "Permission denied" tells this failure from the
        // full disk and the read-only file system, which also end in "failed to create database".
        QTest::newRow("gbak restore, folder not writable")
            << restore
            << QStringLiteral("gbak: ERROR:I/O error during \"open O_CREAT\" operation for file "
                              "\"/tmp/p/ro/nr.fdb\"\ngbak: ERROR:    Error while trying to create file\n"
                              "gbak: ERROR:    Permission denied\ngbak: ERROR:failed to create database "
                              "/tmp/p/ro/nr.fdb\ngbak:Exiting before completion due to errors")
            << Cause::NoRights;
        QTest::newRow("service restore, folder not writable")
            << restore
            << QStringLiteral("I/O error during \"open O_CREAT\" operation for file \"/tmp/p/ro/nr2.fdb\"\n"
                              "-Error while trying to create file\n-Permission denied\n"
                              "-failed to create database /tmp/p/ro/nr2.fdb\n"
                              "-Exiting before completion due to errors")
            << Cause::NoRights;

        // The database to back up is not there, so the plain "open" fails. The cause depends on
        // the operation too: reasonInTheToolsWords gives similar words to a restore and expects no
        // French sentence for them.
        QTest::newRow("gbak backup, missing database")
            << backup
            << QStringLiteral(
                   "gbak: ERROR:I/O error during \"open\" operation for file \"/tmp/p/absente.fdb\"\n"
                   "gbak: ERROR:    Error while trying to open file\n"
                   "gbak: ERROR:    No such file or directory\n"
                   "gbak:Exiting before completion due to errors")
            << Cause::DatabaseMissing;
        // It fails at the same step as a folder without rights, "open O_CREAT", but has its own
        // cause. If the "-Error while trying to create file" line alone were taken as a lack of
        // rights, this row would fail.
        QTest::newRow("service restore, read-only file system")
            << restore
            << QStringLiteral("I/O error during \"open O_CREAT\" operation for file \"/mnt/ro/r.fdb\"\n"
                              "-Error while trying to create file\n-Read-only file system\n"
                              "-failed to create database /mnt/ro/r.fdb\n"
                              "-Exiting before completion due to errors")
            << Cause::ReadOnlyDisk;
        // The second line is advice naming a gbak switch. It does not stop the cause from being
        // found here, and shownTextInFrench checks that the switch is left out of what the user
        // sees.
        QTest::newRow("service restore, malformed text")
            << restore
            << QStringLiteral("Malformed string\n-Use -FIX_FSS_DATA option\n"
                              "-Exiting before completion due to errors")
            << Cause::MalformedText;
        // There is no "gbak: ERROR:" line at all: after a progress line comes a French sentence
        // saying that gbak stopped unexpectedly. That sentence alone must give the cause, so a
        // change to its wording has to be made wherever causeOf looks for it.
        QTest::newRow("gbak killed") << backup
                                     << QStringLiteral("gbak:    writing data for table INDIVIDU\n"
                                                       "Le programme gbak s'est arrêté de façon inattendue.")
                                     << Cause::ToolStopped;
        // One word separates this from a damaged backup: "expected backup description record"
        // means the file is no backup, while "Expected database description record", in a row
        // below, means a backup whose content is spoilt.
        QTest::newRow("gbak restore, a text file")
            << restore
            << QStringLiteral("gbak: ERROR:expected backup description record\n"
                              "gbak:Exiting before completion due to errors")
            << Cause::NotABackup;
        // The service's form of the same error, with no prefix before the deciding words.
        QTest::newRow("service restore, a text file")
            << restore
            << QStringLiteral("expected backup description record\n-Exiting before completion due to errors")
            << Cause::NotABackup;

        // A cut backup gives the same words as a full disk does to a backup.
        QTest::newRow("restore, cut backup")
            << restore
            << QStringLiteral(
                   "Done with volume #1, \"/tmp/p/trunc.gbk\"\tPress return to reopen that file, or "
                   "type a new\n\tname followed by return to open a different file.  Name: \n\n"
                   "ERROR: Backup incomplete")
            << Cause::DamagedBackup;
        // The file still passes for a backup, and the error comes at the next record, the one for
        // the database. The cause is therefore DamagedBackup and not NotABackup, although the two
        // messages are almost alike. The capital E also differs from the wording for a text file.
        QTest::newRow("gbak restore, header overwritten")
            << restore
            << QStringLiteral("gbak: ERROR:Expected database description record\n"
                              "gbak:Exiting before completion due to errors")
            << Cause::DamagedBackup;
        // Bytes spoilt at different places give different words. This row and the next have
        // nothing in common with the cut backup's "Backup incomplete", yet all of them must end in
        // the same cause.
        QTest::newRow("gbak restore, bytes overwritten near the start")
            << restore
            << QStringLiteral(
                   "gbak: ERROR:Expected XDR record length\ngbak:Exiting before completion due to errors")
            << Cause::DamagedBackup;
        // This text starts with a small "expected", as the text file's error does, so that word
        // alone cannot decide between a damaged backup and a file that is none.
        QTest::newRow("service restore, data overwritten")
            << restore << QStringLiteral("expected data attribute\n-Exiting before completion due to errors")
            << Cause::DamagedBackup;

        // The message does not say whether the name or the password is wrong. It is the server's
        // own sentence, so the same cause is expected for a backup here and for a restore in the
        // next row.
        QTest::newRow("gbak, wrong password")
            << backup
            << QStringLiteral("gbak: ERROR:Your user name and password are not defined. Ask your database "
                              "administrator to set up a Firebird login.\n"
                              "gbak:Exiting before completion due to errors")
            << Cause::WrongPassword;
        // The text is a single sentence, without the closing "Exiting before completion" line that
        // the other errors have. The cause must not depend on that line being there.
        QTest::newRow("service, wrong password")
            << restore
            << QStringLiteral(
                   "Your user name and password are not defined. Ask your database administrator to "
                   "set up a Firebird login.")
            << Cause::WrongPassword;
        // The first line, "Unable to complete network request", is shared with the unknown host
        // below. The second line differs, but both rows expect ServerUnreachable, so the user gets
        // one sentence for a closed port and for a name that does not resolve.
        QTest::newRow("gbak, closed port")
            << backup
            << QStringLiteral("gbak: ERROR:Unable to complete network request to host \"localhost\".\n"
                              "gbak: ERROR:    Failed to establish a connection.\n"
                              "gbak:Exiting before completion due to errors")
            << Cause::ServerUnreachable;
        // The host name inside the quotes is different from the row above, so the match cannot
        // include it.
        QTest::newRow("gbak, unknown host")
            << restore
            << QStringLiteral(
                   "gbak: ERROR:Unable to complete network request to host "
                   "\"serveur-inexistant.invalid\".\ngbak: ERROR:    Failed to locate host machine.\n"
                   "gbak: ERROR:    The specified name was not found in the hosts file or Domain "
                   "Name Services.\ngbak:Exiting before completion due to errors")
            << Cause::ServerUnreachable;

        // Left to the tool's own words.
        QTest::newRow("restore over an existing database")
            << restore
            << QStringLiteral(
                   "gbak: ERROR:database /tmp/p/db.fdb already exists.  To replace it, use the -REP "
                   "switch\ngbak:Exiting before completion due to errors")
            << Cause::Unknown;
        // Progress lines hold no error and must give no cause. "20000 records written" looks like
        // the start of the full disk text in the first row, which shows that a record count alone
        // must not be taken as a sign of failure.
        QTest::newRow("a healthy verbose backup")
            << backup
            << QStringLiteral("gbak:readied database /tmp/p/db.fdb for backup\n"
                              "gbak:    writing data for table P\ngbak:20000 records written")
            << Cause::Unknown;
    }
    // Runs for each row above. It checks the cause read from the text, then that frenchText is
    // empty for Unknown and filled for the other causes. That second check covers only the pairs
    // of cause and operation that have a row, so a new Cause needs a row of its own to be tested.
    void causeOfRealMessages() {
        QFETCH(Operation, operation);
        QFETCH(QString, text);
        QFETCH(Cause, cause);
        QCOMPARE(failurereason::causeOf(text, operation), cause);
        // Each cause the user can act on has its French sentence.
        QCOMPARE(failurereason::frenchText(cause, operation).isEmpty(), cause == Cause::Unknown);
    }

    // Without a French sentence, the reason is the tool's own error, on one line.
    void reasonInTheToolsWords_data() {
        // Only texts that lead to no French sentence belong in this table; otherwise reasonFor
        // would return that sentence and not the tool's words.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // Three things are cut away: the progress line and the closing line, which have no
        // "ERROR:", then the prefix, then the advice to use a switch. From "already exists.  To
        // replace it, use the -REP switch" only "already exists." is left.
        QTest::newRow("gbak: error lines only")
            << QStringLiteral(
                   "gbak:readied database /tmp/p/db.fdb for backup\n"
                   "gbak: ERROR:database /tmp/p/db.fdb already exists.  To replace it, use the -REP "
                   "switch\ngbak:Exiting before completion due to errors")
            << QStringLiteral("database /tmp/p/db.fdb already exists.");
        // A service's lines carry no "ERROR:" mark, so they are all kept except the closing one.
        // The three that remain lose their leading dash and are joined by single spaces, without
        // added punctuation.
        QTest::newRow("service: dashes dropped")
            << QStringLiteral("I/O error during \"open\" operation for file \"/tmp/p/absent.fdb\"\n"
                              "-Error while trying to open file\n-No such file or directory\n"
                              "-Exiting before completion due to errors")
            << QStringLiteral(
                   "I/O error during \"open\" operation for file \"/tmp/p/absent.fdb\" Error while "
                   "trying to open file No such file or directory");
        // With no text there is nothing to quote, and the result is the third argument of
        // reasonFor, the fallback given by the caller.
        QTest::newRow("nothing said") << QString() << QStringLiteral("repli");
    }
    // Every row is read as a restore. That matters for "No such file or directory": read as a
    // backup, a missing database has its own cause and would give a French sentence.
    void reasonInTheToolsWords() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QCOMPARE(failurereason::reasonFor(text, Operation::Restore, QStringLiteral("repli")), reason);
    }

    // When the cause is known, the French sentence is the whole reason and none of the engine's
    // words are added. The fallback argument is left out here, as nothing would use it.
    void reasonInFrenchWhenKnown() {
        const QString reason = failurereason::reasonFor(
            QStringLiteral("free disk space exhausted\n-Exiting before completion due to errors"),
            Operation::Backup);
        QCOMPARE(reason, failurereason::frenchText(Cause::DiskFull, Operation::Backup));
        // The comparison above would also pass if both sides were empty or held the wrong
        // sentence; this one checks that the text really speaks of the disk.
        QVERIFY(reason.contains(QStringLiteral("disque")));
    }

    // A message window puts the French cause first, keeps the engine's words below it, and
    // never advises one of gbak's switches.
    void shownTextInFrench_data() {
        // The rows have no operation column because the test below reads them all as restores.
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<Cause>("cause");
        QTest::newRow("not a backup") << QStringLiteral("expected backup description record\n"
                                                        "-Exiting before completion due to errors")
                                      << Cause::NotABackup;
        QTest::newRow("malformed text")
            << QStringLiteral(
                   "Malformed string\n-Use -FIX_FSS_DATA option\n-Exiting before completion due to errors")
            << Cause::MalformedText;
        // A text without a known cause, and with a switch that no other row uses. The advice must
        // disappear here too, while "something new" stays visible.
        QTest::newRow("unknown") << QStringLiteral("something new, use the -NEW switch") << Cause::Unknown;
    }
    void shownTextInFrench() {
        QFETCH(QString, engineText);
        QFETCH(Cause, cause);
        const QString shown = failurereason::shownText(engineText, Operation::Restore);
        // The shown text is passed as the failure message, so a failing row prints what the user
        // would have read.
        QVERIFY2(!shown.contains(QStringLiteral("-FIX_FSS_DATA")) && !shown.contains(QStringLiteral("-NEW")),
                 qPrintable(shown));
        // The first line of the engine's text must survive, less any advice that starts at ",
        // use". For "something new, use the -NEW switch" the part looked for is "something new";
        // the other rows have no ", use" and are looked for with their full first line.
        QVERIFY(shown.contains(
            engineText.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(", use"), 0, 0)));
        // Unknown has an empty French sentence. Comparing it with the reason would fail, because
        // reasonFor then falls back on the tool's words.
        if (cause != Cause::Unknown) {
            // frenchText is used as it is inside other texts, while shownText opens with it as a
            // sentence and so raises its first letter. The expected start is built in the same
            // way: first letter in upper case, then the rest unchanged.
            const QString french = failurereason::frenchText(cause, Operation::Restore);
            QVERIFY2(shown.startsWith(french.left(1).toUpper() + french.mid(1)), qPrintable(shown));
            // Read back as the reason of the failure, it gives the same cause.
            QCOMPARE(failurereason::reasonFor(shown, Operation::Restore), french);
        }
    }

    // The verification restores the new backup: its restore's words ("Backup incomplete") are
    // not a full backup disk.
    void verificationIsNotReadAsTheBackup() {
        // An Evidence gathers what is known about one failure, and reasonOf picks the reason from
        // it. Only two of its fields are set here; the others keep their defaults.
        failurereason::Evidence evidence;
        evidence.verificationProblem = QStringLiteral(
            "La sauvegarde ne peut pas être restaurée : La restauration n'est pas allée à son terme : le "
            "fichier de sauvegarde est incomplet ou endommagé.\r\n\r\nDernière ligne reçue : ERROR: Backup "
            "incomplete");
        // The same text is also the first error, so a reader that looked at firstError before
        // verificationProblem would take "Backup incomplete" as the backup's own words. With
        // Operation::Backup, causeOf reads these as DiskFull, as the first row of the big table
        // shows.
        evidence.firstError = evidence.verificationProblem;
        const QString reason = failurereason::reasonOf(Operation::Backup, evidence);
        // "plein" means full: it must not appear, since the disk is not the cause.
        QVERIFY2(!reason.contains(QStringLiteral("plein")), qPrintable(reason));
        // The reason has to name the verification, so the user knows that the backup was written
        // and that the trouble came when it was restored.
        QVERIFY2(reason.contains(QStringLiteral("vérification")), qPrintable(reason));
        QVERIFY(!reason.contains(QStringLiteral("Backup incomplete")));
    }

    // Each kind of name is tried in both states: a full path and a bare name that do not exist,
    // then a bare name and a full path that must count as present. The test creates none of these
    // files and counts on the machine for /bin/sh.
    void gbakMissing() {
        QVERIFY(failurereason::programMissing(QStringLiteral("/nulle/part/gbak")));
        QVERIFY(failurereason::programMissing(QStringLiteral("gbak-qui-n-existe-pas")));
        QVERIFY(!failurereason::programMissing(QStringLiteral("gbak")));
        QVERIFY(!failurereason::programMissing(QStringLiteral("/bin/sh")));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestFailureReason)
#include "test_failurereason.moc"
