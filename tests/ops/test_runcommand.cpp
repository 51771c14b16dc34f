#include "ops/runcommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

QString helperProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("gb_ops_childhelper"),
                                          {QCoreApplication::applicationDirPath()});
}

struct Run {
    bool result = false;
    QStringList log;
};

Run run(const QStringList& arguments, const QString& commandLine = QStringLiteral("\"helper\""),
        const QString& password = QString()) {
    Run r;
    r.result = RunCommand(helperProgram(), arguments, commandLine, password,
                          [&r](const QString& line) { r.log.append(line); });
    return r;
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
        QTest::newRow("a crash is a failure") << QStringList{"crash"} << false << QStringList{"going down"};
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
        QCOMPARE(r.log.value(0), QStringLiteral("Exécution commande: \"helper\""));
        QCOMPARE(r.log.mid(1), output);
    }

    void longOutputArrivesWhole() {
        const Run r = run({"many"});
        QVERIFY(r.result);
        QCOMPARE(r.log.size(), 5001);
        QCOMPARE(r.log.at(1), QStringLiteral("line 0 of the long output"));
        QCOMPARE(r.log.last(), QStringLiteral("line 4999 of the long output"));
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
        QTest::newRow("every occurrence") << "x pw y pw"
                                          << "pw"
                                          << "x ******** y ********";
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
        QVERIFY(clock.elapsed() >= 1400);
        QVERIFY2(ticks >= 8, qPrintable(QStringLiteral("only %1 timer ticks").arg(ticks)));
    }
};

QTEST_GUILESS_MAIN(TestRunCommand)
#include "test_runcommand.moc"
