#include "app/closewhenidle.h"
#include "app/filenameedit.h"
#include "app/terminationsignals.h"
#include "app/tfmain.h"
#include "settings/settingsfile.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The session ends the program (SIGTERM at logout, SIGINT from a terminal): the window closes
// as its close box would, never in the middle of an operation.
class TestTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TestTerminationSignals(IsolatedHome&) {}

private slots:
    void init() { IsolatedHome::forgetSettings(); }

    void signalClosesTheWindowWithItsSettings_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalClosesTheWindowWithItsSettings() {
        QFETCH(int, number);

        MessageRecorder messages;
        TerminationSignals termination;
        TFMain window;
        CloseWhenIdle closer(window);
        connect(&termination, &TerminationSignals::requested, &closer, &CloseWhenIdle::request);
        window.show();
        const QString backup = QStringLiteral("/sauvegardes/signal-%1.fbk").arg(number);
        window.edNomSauv->setFileName(backup);

        std::raise(number);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(SettingsFile(UserSettingsFileName()).readString("FMain", "edNomSauv", QString()), backup);
    }

    void anOperationUnderWayEndsFirst() {
        MessageRecorder messages;
        TerminationSignals termination;
        TFMain window;
        CloseWhenIdle closer(window);
        connect(&termination, &TerminationSignals::requested, &closer, &CloseWhenIdle::request);
        window.show();
        {
            const OperationLock lock(window);
            std::raise(SIGTERM);
            QTest::qWait(600);
            QVERIFY(window.isVisible());
        }
        QTRY_VERIFY(!window.isVisible());
    }

    // The client library puts its own handlers in place at its first connection; those would
    // shut the in-process engine down under a running backup.
    void theEngineOutlivesTheSignal() {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(database), QString());

        MessageRecorder messages;
        TerminationSignals termination;
        TFMain window;
        CloseWhenIdle closer(window);
        connect(&termination, &TerminationSignals::requested, &closer, &CloseWhenIdle::request);
        window.show();
        window.edNomBase->setEditText(database);
        window.CheckSelectedDatabase();
        QVERIFY(window.databaseOk());
        // Time for the watch to notice the library's handlers.
        QTest::qWait(1000);

        std::raise(SIGTERM);
        QTRY_VERIFY(!window.isVisible());
        QTest::qWait(500);
        window.CheckSelectedDatabase();
        QVERIFY(window.databaseOk());
    }
};

GB_APP_TEST_MAIN(TestTerminationSignals)
#include "test_terminationsignals.moc"
