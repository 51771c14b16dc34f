/*
 * Exercises the one waiting window that ShowWorking, HideWorking and WorkingForm share, with the
 * override cursor it holds and the cancel request it records. All of these are global to the
 * process, so cleanup resets them after each slot. A click on cancel only records a request: the
 * window stays until HideWorking, and the request lasts beyond that until
 * ClearWorkingCancelRequest.
 */
#include "dialogs/tfwbutton.h"
#include "dialogs/tfworking.h"
#include "dialogs/working.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class TestWorking : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each slot, even a failed one. Override cursors form a stack, so they
    // are popped until none is left.
    void cleanup() {
        HideWorking();
        ClearWorkingCancelRequest();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    void hideWithoutWindowDoesNothing() {
        QVERIFY(!WorkingForm());
        HideWorking();
        QVERIFY(!WorkingForm());
        QVERIFY(!QApplication::overrideCursor());
    }

    void showHoldsTheHourglassUntilHidden() {
        ShowWorking(QStringLiteral("Merci de patienter..."));
        TFWorking* form = WorkingForm();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form->PleaseWait->text(), QStringLiteral("Merci de patienter..."));
        QCOMPARE(form->windowTitle(), QStringLiteral("Merci de patienter..."));
        QVERIFY(form->PleaseWait->font().bold());
        // The second argument was left out, and the cancel panel must then stay hidden.
        QVERIFY(!form->PanCancel->isVisible());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        HideWorking();
        QVERIFY(!WorkingForm());
        QVERIFY(!QApplication::overrideCursor());
    }

    void secondShowReusesTheWindow_data() {
        QTest::addColumn<bool>("firstCancel");
        QTest::addColumn<bool>("secondCancel");
        QTest::newRow("cancel offered later") << false << true;
        QTest::newRow("cancel withdrawn") << true << false;
    }
    void secondShowReusesTheWindow() {
        QFETCH(bool, firstCancel);
        QFETCH(bool, secondCancel);
        ShowWorking(QStringLiteral("Première étape"), firstCancel);
        TFWorking* first = WorkingForm();
        ShowWorking(QStringLiteral("Deuxième étape"), secondCancel);
        // The pointer is compared to show that the text and the cancel panel change in place,
        // without a new window.
        QCOMPARE(WorkingForm(), first);
        QCOMPARE(first->PleaseWait->text(), QStringLiteral("Deuxième étape"));
        QCOMPARE(first->PanCancel->isVisible(), secondCancel);
        // The pointer is held once, whatever the number of calls.
        HideWorking();
        QVERIFY(!QApplication::overrideCursor());
    }

    void hidingGivesBackThePointerItFound() {
        // This stands for a cursor set earlier by a caller. ShowWorking puts its own on top of the
        // stack, and HideWorking must remove that one and no more.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        ShowWorking(QStringLiteral("x"));
        HideWorking();
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }

    void cancelIsRequestedOnce() {
        ShowWorking(QStringLiteral("Opération longue"), true);
        TFWorking* form = WorkingForm();
        QVERIFY(form->PanCancel->isVisible());
        QCOMPARE(form->BtnCancel->text(), QStringLiteral("Annuler"));
        QCOMPARE(form->BtnCancel->toolTip(),
                 QStringLiteral("Arrêtera l'opération en cours dès que possible."));
        QCOMPARE(form->BtnCancel->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!WorkingCancelRequested());
        QTest::mouseClick(form->BtnCancel, Qt::LeftButton);
        QVERIFY(WorkingCancelRequested());
        // The click disables the button, so the same showing cannot ask twice, but it does not
        // hide the window.
        QVERIFY(!form->BtnCancel->isEnabled());
        QVERIFY(form->isVisible());
        // Showing again offers the button again; the request stands until cleared.
        ShowWorking(QStringLiteral("Opération longue"), true);
        QVERIFY(form->BtnCancel->isEnabled());
        QVERIFY(WorkingCancelRequested());
        HideWorking();
        QVERIFY(WorkingCancelRequested());
    }

    void longTextWrapsInsideTheWindow() {
        ShowWorking(QStringLiteral("Restauration de la base de données en cours, cette opération peut durer "
                                   "plusieurs minutes selon la taille de la base."));
        TFWorking* form = WorkingForm();
        // A long text must not widen the window. The room has to come from the label's height, and
        // heightForWidth gives what the wrapped lines need at its present width.
        QCOMPARE(form->width(), 372);
        QVERIFY(form->PleaseWait->height() >= form->PleaseWait->heightForWidth(form->PleaseWait->width()));
    }

    void centredOnTheActiveWindow() {
        QWidget main;
        main.setGeometry(200, 150, 800, 600);
        main.show();
        // Set directly so that the result does not depend on a window manager giving the focus to
        // the new window.
        QApplication::setActiveWindow(&main);
        ShowWorking(QStringLiteral("x"));
        const QRect frame = WorkingForm()->frameGeometry();
        // A frame 372 wide, for example, has to start at 200 + (800 - 372) / 2 = 414.
        QCOMPARE(frame.left(), 200 + (800 - frame.width()) / 2);
        QCOMPARE(frame.top(), 150 + (600 - frame.height()) / 2);
    }
};

QTEST_MAIN(TestWorking)
#include "test_working.moc"
