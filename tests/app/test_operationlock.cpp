/*
 * Checks what an OperationLock does to a TFMain window between its construction and its
 * destruction. Each test builds its own window, opens an inner block that holds the lock, and
 * compares controls, cursor and busy state inside and after that block. The end of the block is
 * what releases the lock, so the checks placed after it test the restoration. The cursor is read
 * without reference to a window, so a test that changes it has to put it back for the next one.
 */
#include "tests/app/apptestsupport.h"
#include "tests/support/messagerecorder.h"
#include "window/screencursor.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

// Lets QFETCH and addColumn carry the optional cursor through QVariant in the data-driven test.
Q_DECLARE_METATYPE(std::optional<Qt::CursorShape>)

namespace {

// The controls that react, by name.
QStringList usableControls(const TFMain& window) {
    QStringList names;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (const QWidget* control : all) {
        // isEnabled() is also false when an ancestor is disabled, so the list reflects what the
        // user can really reach, not each control's own setting.
        if (!control->objectName().isEmpty() && !control->isWindow() && control->isEnabled() &&
            window.isAncestorOf(control))
            names << control->objectName();
    }
    names.sort();
    return names;
}

} // namespace

class TestOperationLock : public QObject {
    Q_OBJECT

public:
    explicit TestOperationLock(IsolatedHome&) {}

private slots:
    // Qt Test calls init() before every test function and every data row, so no case inherits
    // settings saved by another.
    void init() { IsolatedHome::forgetSettings(); }

    void everythingIsLockedAndComesBack() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        const QStringList before = usableControls(window);
        {
            const OperationLock lock(window);
            QVERIFY(window.busy());
            for (QWidget* control :
                 {static_cast<QWidget*>(window.btnSauve), static_cast<QWidget*>(window.btnRestore),
                  static_cast<QWidget*>(window.edNomBase), static_cast<QWidget*>(window.Panel1),
                  static_cast<QWidget*>(window.cbFichierLocal)}) {
                QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            }
            QCOMPARE(ScreenCursor(), std::optional<Qt::CursorShape>(Qt::WaitCursor));
            // The window itself stays enabled, so that it can be moved and asked to close.
            QVERIFY(window.isEnabled());
        }
        QVERIFY(!window.busy());
        // Comparing whole lists catches both a control left locked and one that was disabled
        // before and came back enabled.
        QCOMPARE(usableControls(window), before);
        window.hide();
    }

    void aControlDisabledBeforeStaysDisabled() {
        MessageRecorder messages;
        TFMain window;
        window.cbFichierLocal->setEnabled(false);
        {
            const OperationLock lock(window);
            // The operation enables it meanwhile: it still ends disabled.
            window.cbFichierLocal->setEnabled(true);
        }
        QVERIFY(!window.cbFichierLocal->isEnabled());
        QVERIFY(window.btnSauve->isEnabled());
        QVERIFY(window.edNomBase->isEnabled());
    }

    void theLogComesBackInsideTheLock() {
        MessageRecorder messages;
        TFMain window;
        {
            const OperationLock lock(window);
            window.MemoInfos->setEnabled(true);
            // This flag records the widget's own disabling, whereas isEnabled() also depends on
            // its ancestors; the log's own state can thus be checked while panels remain locked.
            QVERIFY(!window.MemoInfos->testAttribute(Qt::WA_ForceDisabled));
            QVERIFY(!window.Panel4->isEnabled());
        }
        QVERIFY(window.MemoInfos->isEnabled());
    }

    void cursorIsGivenBack_data() {
        QTest::addColumn<std::optional<Qt::CursorShape>>("before");
        QTest::newRow("normal cursor") << std::optional<Qt::CursorShape>();
        QTest::newRow("a cross") << std::optional<Qt::CursorShape>(Qt::CrossCursor);
        // Here the earlier cursor equals the lock's own, so a release that simply cleared the
        // hourglass would fail.
        QTest::newRow("already the hourglass") << std::optional<Qt::CursorShape>(Qt::WaitCursor);
    }
    void cursorIsGivenBack() {
        QFETCH(std::optional<Qt::CursorShape>, before);
        MessageRecorder messages;
        TFMain window;
        // Set before the lock is built, since this is the value expected back at its release.
        SetScreenCursor(before);
        {
            const OperationLock lock(window);
            QCOMPARE(ScreenCursor(), std::optional<Qt::CursorShape>(Qt::WaitCursor));
            // The database opening leaves the normal cursor behind it.
            SetScreenCursor(std::nullopt);
        }
        QCOMPARE(ScreenCursor(), before);
        SetScreenCursor(std::nullopt);
    }

    void anErrorInsideStillUnlocks() {
        MessageRecorder messages;
        TFMain window;
        try {
            const OperationLock lock(window);
            // Stack unwinding destroys the lock before the handler is entered, so the checks below
            // see the released state.
            throw std::runtime_error("échec");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!window.busy());
        QVERIFY(window.btnSauve->isEnabled());
        QCOMPARE(ScreenCursor(), std::optional<Qt::CursorShape>());
    }

    void closeIsRefusedWhileBusy() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        {
            const OperationLock lock(window);
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
        }
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }
};

GB_APP_TEST_MAIN(TestOperationLock)
#include "test_operationlock.moc"
