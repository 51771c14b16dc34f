/*
 * Raises real process signals against a shown main window and checks how it closes. The signal
 * goes from TerminationSignals through requested to CloseWhenIdle, which closes its window once no
 * operation holds it. TerminationSignals has to exist before std::raise, since the default action
 * of SIGTERM and SIGINT would end the test process itself.
 */
#include "app/closewhenidle.h"
#include "app/terminationsignals.h"
#include "settings/settingsfile.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/messagerecorder.h"
#include "window/filenameedit.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QComboBox>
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
        // Read through a new SettingsFile while the window still exists: the value was stored by
        // the closing, not by the window's destructor.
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
            // The wait runs the event loop, so the request is delivered while the lock is still
            // held and has to be kept until it goes.
            QTest::qWait(600);
            QVERIFY(window.isVisible());
        }
        QTRY_VERIFY(!window.isVisible());
    }
};

GB_APP_TEST_MAIN(TestTerminationSignals)
#include "test_terminationsignals.moc"
