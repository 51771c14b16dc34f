/*
 * Runs RunCommand against small helper programs that sit beside the test executable, and checks
 * what it logs, what it returns and whether it reports a stop. Many tests go through run(), which
 * gathers the logged lines in a Run: index 0 holds the announced command line and the child's own
 * output starts at index 1. Tests that raise a stop call RunCommand directly, since run() passes a
 * request that stays unraised. Environment and locale belong to the whole process, so the tests
 * that change them put them back for those that follow.
 */
#include "ops/runcommand.h"

#include "localdb/stoprequest.h"
#include "ops/failurereason.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <csignal>

namespace {

// Given a folder, findExecutable looks there and not on PATH, so an installed program of the same
// name is never picked up. The result is empty when the helper was not built.
QString besideTests(const QString& name) {
    return QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
}

QString helperProgram() {
    return besideTests(QStringLiteral("gb_ops_childhelper"));
}

struct Run {
    bool result = false;
    // Starts at the opposite of what a normal run must give: the check in lines() passes only if
    // RunCommand itself wrote false here.
    bool stopped = true;
    QStringList log;
};

Run run(const QStringList& arguments, const QString& commandLine = QStringLiteral("\"helper\""),
        const QString& password = QString(), const QProcessEnvironment& environment = {}) {
    Run r;
    // A real request, though never raised, so that ordinary runs also go through RunCommand with
    // something to watch for a stop.
    const StopRequest neverRaised;
    r.result = RunCommand(
        helperProgram(), arguments, commandLine, password, [&r](const QString& line) { r.log.append(line); },
        environment, &neverRaised, &r.stopped);
    return r;
}

// Whether the process is gone (or only waits for its parent to collect its status).
bool processEnded(qint64 pid) {
    // On Linux this entry disappears once the process has ended and its status was collected, so a
    // failed open counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The state letter follows the program's name in parentheses: an ended process not yet
    // collected reads like "1234 (name) Z 1 ...".
    return stat.readAll().contains(") Z ");
}

} // namespace

class TestRunCommand : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("output");

        QTest::newRow("last line without a line feed")
            << QStringList{"abc"} << true << QStringList{"a", "b", "c"};
        // A line feed ends a line and does not open another: two of them give two empty lines, not
        // three.
        QTest::newRow("two line feeds give two empty lines")
            << QStringList{"two-line-feeds"} << true << QStringList{"", ""};
        QTest::newRow("carriage returns are kept")
            << QStringList{"crlf"} << true << QStringList{"first\r", "second\r"};
        QTest::newRow("status 1 fails after its output")
            << QStringList{"status1"} << false << QStringList{"about to fail"};
        QTest::newRow("error stream joined in order")
            << QStringList{"stderr"} << true << QStringList{"out 1", "err 2", "out 3"};
        QTest::newRow("standard input is at its end")
            << QStringList{"stdin"} << true << QStringList{"end of input"};
        QTest::newRow("accented output")
            << QStringList{"utf8"} << true << QStringList{QStringLiteral("Sauvegarde terminée é")};
        // Its last line only says where it was: the log says that it did not end by itself.
        QTest::newRow("a crash is a failure")
            << QStringList{"crash"} << false
            << QStringList{"going down", failurereason::toolStoppedLine(helperProgram())};
        // Handed over as they are: no shell ever sees them.
        QTest::newRow("arguments reach the child unchanged")
            << QStringList{"args", "with space", "\"quoted\"", "$HOME", "a;b|c", "*"} << true
            << QStringList{"with space", "\"quoted\"", "$HOME", "a;b|c", "*"};
    }
    void lines() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, result);
        QFETCH(QStringList, output);

        const Run r = run(arguments);
        QCOMPARE(r.result, result);
        QVERIFY(!r.stopped);
        // value(0) gives an empty string on an empty log, so a run that logged nothing fails the
        // comparison instead of stopping the test program.
        QCOMPARE(r.log.value(0), QStringLiteral("Exécution commande: \"helper\""));
        QCOMPARE(r.log.mid(1), output);
    }

    void longOutputArrivesWhole() {
        const Run r = run({"many"});
        QVERIFY(r.result);
        // The command line, then 5000 lines numbered from 0 to 4999.
        QCOMPARE(r.log.size(), 5001);
        QCOMPARE(r.log.at(1), QStringLiteral("line 0 of the long output"));
        QCOMPARE(r.log.last(), QStringLiteral("line 4999 of the long output"));
    }

    // The whole output of a long run, in order, through every batch.
    void floodArrivesInOrder() {
        const Run r = run({"flood", "100000"});
        QVERIFY(r.result);
        QCOMPARE(r.log.size(), 100001);
        // Line i of the child is at i + 1, after the command line. The step samples eleven places,
        // from 0 to 99730; together with the exact count, a line lost or doubled along the way
        // shows as a shift.
        for (int i = 0; i < 100000; i += 9973)
            QCOMPARE(r.log.at(i + 1), QStringLiteral("gbak: ligne %1").arg(i));
        QCOMPARE(r.log.last(), QStringLiteral("gbak: ligne 99999"));
    }

    void stopEndsTheChild_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("output");

        QTest::newRow("a child that ends when asked") << "polite" << QStringList{"working", "asked to end"};
        QTest::newRow("a child that ignores the request is killed")
            << "stubborn" << QStringList{"ignoring requests to end"};
    }
    void stopEndsTheChild() {
        QFETCH(QString, mode);
        QFETCH(QStringList, output);

        // Raised by the user once the child has started working (its first line shown).
        StopRequest stop;
        QStringList log;
        bool stopped = false;
        QElapsedTimer clock;
        clock.start();
        const bool ok = RunCommand(
            helperProgram(), {mode}, QStringLiteral("\"helper\""), QString(),
            [&](const QString& line) {
                log.append(line);
                // Two entries are the command line and the child's first line. The size equals 2
                // just once, so one timer is started, and the stop is raised later from the event
                // loop, while RunCommand is still waiting for the child.
                if (log.size() == 2)
                    QTimer::singleShot(100, &stop, &StopRequest::raise);
            },
            {}, &stop, &stopped);
        QVERIFY(!ok);
        QVERIFY(stopped);
        // The helpers would work a minute on their own.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        // For the polite child this includes "asked to end", written after the stop was raised:
        // output that arrives during the ending is still logged.
        QCOMPARE(log.mid(1), output);
    }

    void stopBeforeTheStartRunsNothing() {
        StopRequest stop;
        stop.raise();
        QStringList log;
        bool stopped = false;
        QVERIFY(!RunCommand(
            helperProgram(), {"args", "ran"}, QStringLiteral("\"helper\""), QString(),
            [&](const QString& line) { log.append(line); }, {}, &stop, &stopped));
        QVERIFY(stopped);
        // The command is announced even when the stop came first; the child would have added
        // "ran".
        QCOMPARE(log, QStringList{QStringLiteral("Exécution commande: \"helper\"")});
    }

    // The child gets the variables it is given on top of the program's own.
    void environmentReachesTheChild() {
        qputenv("GB_TEST_INHERITED", "du programme");
        QProcessEnvironment given;
        given.insert(QStringLiteral("GB_TEST_GIVEN"), QStringLiteral("donné"));
        QCOMPARE(run({"env", "GB_TEST_GIVEN"}, QStringLiteral("\"helper\""), QString(), given).log.value(1),
                 QStringLiteral("donné"));
        // The given set lacks this variable, so its value can come only from the test's own
        // environment.
        QCOMPARE(
            run({"env", "GB_TEST_INHERITED"}, QStringLiteral("\"helper\""), QString(), given).log.value(1),
            QStringLiteral("du programme"));
        qunsetenv("GB_TEST_INHERITED");
    }

    // gbak refuses accented file names in a locale that cannot spell them.
    void childSpeaksUtf8InAnAsciiSession() {
        const QByteArray savedAll = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        // Copied into a string because the text setlocale returns may be overwritten by its next
        // call.
        const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");
        const Run codeset = run({"codeset"});
        const Run accents = run({"utf8"});
        // Locale and LC_ALL are restored before the comparisons, since a failing QCOMPARE leaves
        // the function at once and later tests would run in the C locale.
        std::setlocale(LC_ALL, savedLocale.c_str());
        // A null value means the variable was not set, which differs from set but empty, so it is
        // removed again.
        if (savedAll.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", savedAll);

        QCOMPARE(codeset.log.value(1), QStringLiteral("UTF-8"));
        QCOMPARE(accents.log.value(1), QStringLiteral("Sauvegarde terminée é"));
    }

    // A child left alone after the program is killed would go on writing a backup nobody
    // waits for.
    void childDoesNotOutliveTheProgram() {
        // The host program stands between this test and the child, so that it can be killed
        // without ending the test itself.
        QProcess host;
        host.start(besideTests(QStringLiteral("gb_ops_runnerhost")),
                   {helperProgram(), QStringLiteral("sleeper")});
        QVERIFY(host.waitForStarted());
        qint64 child = 0;
        while (child == 0 && host.waitForReadyRead(10000)) {
            while (host.canReadLine()) {
                const QByteArray line = host.readLine().trimmed();
                // Apart from the announced command, the host's output is expected to carry the
                // child's process id. Text that is no number converts to 0 and the loop reads on.
                if (!line.startsWith("Exécution"))
                    child = line.toLongLong();
            }
        }
        // Also guards the kill further down: an id of 0 there would signal the test's own process
        // group.
        QVERIFY(child > 0);
        QVERIFY(!processEnded(child));
        host.kill();
        host.waitForFinished();
        QElapsedTimer clock;
        clock.start();
        while (!processEnded(child) && clock.elapsed() < 10000)
            QTest::qWait(50);
        // Noted before the cleanup, so that killing a surviving child cannot turn a failure into a
        // success.
        const bool ended = processEnded(child);
        if (!ended)
            ::kill(static_cast<pid_t>(child), SIGKILL);
        QVERIFY(ended);
    }

    void missingProgramLogsOnlyTheCommand() {
        QStringList log;
        const bool ok = RunCommand(QStringLiteral("/nonexistent/gbak"), {QStringLiteral("-V")},
                                   QStringLiteral("\"/nonexistent/gbak\" -V"), QString(),
                                   [&log](const QString& line) { log.append(line); });
        QVERIFY(!ok);
        QCOMPARE(log, QStringList{QStringLiteral("Exécution commande: \"/nonexistent/gbak\" -V")});
    }

    void passwordIsMasked_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logged");

        QTest::newRow("backup tail")
            << "\"gbak\" -B \"h:/d.fdb\" \"/b.fbk\" -USER SYSDBA -PAS vortexpin -Z -V"
            << "vortexpin"
            << "\"gbak\" -B \"h:/d.fdb\" \"/b.fbk\" -USER SYSDBA -PAS ******** -Z -V";
        // The mask has eight asterisks whatever the password's length: two characters here, nine
        // in the row above.
        QTest::newRow("every occurrence") << "x pw y pw"
                                          << "pw"
                                          << "x ******** y ********";
        // An empty password needs its own case: replacing an empty string in a QString would put
        // the mask between all the characters.
        QTest::newRow("no password given") << "\"gbak\" -V"
                                           << ""
                                           << "\"gbak\" -V";
    }
    void passwordIsMasked() {
        QFETCH(QString, commandLine);
        QFETCH(QString, password);
        QFETCH(QString, logged);

        const Run r = run({"args", password}, commandLine, password);
        QCOMPARE(r.log.value(0), QStringLiteral("Exécution commande: ") + logged);
        // The child itself still receives the real password.
        if (!password.isEmpty())
            QCOMPARE(r.log.value(1), password);
    }

    // While the child says nothing, timers and painting go on.
    void windowKeepsReactingDuringSilence() {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(100);
        QElapsedTimer clock;
        clock.start();
        const Run r = run({"silence"});
        QVERIFY(r.result);
        QCOMPARE(r.log.mid(1), (QStringList{"before", "after"}));
        // Proves that the silence really lasted; without it the tick count would say nothing.
        QVERIFY(clock.elapsed() >= 1400);
        // A 100 ms timer could tick about 14 times in 1400 ms; asking for 8 leaves room for a busy
        // machine.
        QVERIFY2(ticks >= 8, qPrintable(QStringLiteral("only %1 timer ticks").arg(ticks)));
    }
};

// Creates a QCoreApplication without any display, which besideTests() needs for its folder and the
// timers for their event loop.
QTEST_GUILESS_MAIN(TestRunCommand)
#include "test_runcommand.moc"
