/*
 * Tests the log in MemoInfos by two routes: a helper process whose output reaches the window
 * through RunCommand and logSink, and direct calls to AppendLog and AppendLogLines. Both tests
 * clear the log first, so that the exact counts and texts they compare depend only on lines they
 * add.
 */
#include "ops/runcommand.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/messagerecorder.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>

// The window's log takes a tool's lines, many at a time, and keeps the newest.
class TestWindowLog : public QObject {
    Q_OBJECT

public:
    explicit TestWindowLog(IsolatedHome&) {}

private slots:
    void init() { IsolatedHome::forgetSettings(); }

    // A tool that repeats an error many thousand times must not fill the memory.
    void floodKeepsTheNewestLines() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        window.MemoInfos->clear();
        const int count = TFMain::LogMaximumLines + 5000;
        const QString helper = QStandardPaths::findExecutable(QStringLiteral("gb_ops_childhelper"),
                                                              {QCoreApplication::applicationDirPath()});
        // The checks below run straight after this call without waiting on the event loop, so the
        // output must be in the log by the time it returns.
        QVERIFY(RunCommand(helper, {QStringLiteral("flood"), QString::number(count)},
                           QStringLiteral("\"gbak\""), QString(), window.logSink()));

        const QTextDocument* log = window.MemoInfos->document();
        QCOMPARE(log->blockCount(), TFMain::LogMaximumLines);
        QCOMPARE(log->lastBlock().text(), QStringLiteral("gbak: ligne %1").arg(count - 1));
        QCOMPARE(log->firstBlock().text(),
                 QStringLiteral("gbak: ligne %1").arg(count - TFMain::LogMaximumLines));
        window.hide();
    }

    void batchLinesShowAsLines() {
        MessageRecorder messages;
        TFMain window;
        window.MemoInfos->clear();
        window.AppendLog(QStringLiteral("avant"));
        // The trailing carriage return must go, while the empty string must stay as a blank line.
        window.AppendLogLines({QStringLiteral("un\r"), QString(), QStringLiteral("trois")});
        QCOMPARE(window.MemoInfos->toPlainText(), QStringLiteral("avant\nun\n\ntrois"));
    }
};

GB_APP_TEST_MAIN(TestWindowLog)
#include "test_windowlog.moc"
