/*
 * Checks that the dialogs still work when there is no pictures folder. initTestCase ends the run
 * if that folder exists, since the later checks expect empty pictures. The slots then build a
 * message window, show and hide the waiting window and ask for the program icon, expecting null
 * pictures with the usual titles, sizes and results.
 */
#include "dialogs/loadnamedimage.h"
#include "dialogs/tfmsg.h"
#include "dialogs/tfwbutton.h"
#include "dialogs/tfworking.h"
#include "dialogs/working.h"

#include <QDir>
#include <QLabel>
#include <QTest>

// This program is built in a folder without "Images": every picture stays empty and the windows
// work as before.
class TestNoPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!QDir(PicturesFolder()).exists()); }

    void messageWindowWithoutPictures() {
        TFMsg form(nullptr);
        form.setMessage(QStringLiteral("Base introuvable.\r\nVérifiez son nom."), BoldText);
        form.build(buttons({Yes, No}), MessageKind::Warning, nullptr);
        form.show();
        QVERIFY(form.Image->pixmap().isNull());
        auto* yes = form.findChild<TFWButton*>(QStringLiteral("Button1"));
        QVERIFY(yes);
        QVERIFY(yes->Glyph().isNull());
        QCOMPARE(yes->width(), yes->fittingWidth());
        QCOMPARE(form.windowTitle(), QStringLiteral("Attention"));
        // Only Yes and No are offered, without a Cancel button, and Escape has to give No.
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), static_cast<int>(DialogResult::No));
    }

    void workingWindowWithoutPictures() {
        ShowWorking(QStringLiteral("Merci de patienter..."), true);
        QVERIFY(WorkingForm());
        QVERIFY(WorkingForm()->BtnCancel->Glyph().isNull());
        HideWorking();
        QVERIFY(!WorkingForm());
    }

    void programIconEmpty() { QVERIFY(ProgramIcon().isNull()); }
};

QTEST_MAIN(TestNoPictures)
#include "test_nopictures.moc"
