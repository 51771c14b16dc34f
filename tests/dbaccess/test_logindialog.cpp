/*
 * Checks the login window in two ways. Layout, font, tab order and typing limits are read from a
 * TFBLoginDlg built on the spot and not shown; presets, answers and widening go through
 * ShowLoginDialog, which blocks until the window closes. For the second way whenLoginDialogShown
 * must be called first, because its timer fires inside that modal loop and its callback has to
 * close the window. The callback copies what it sees into local variables, and the comparisons
 * follow once ShowLoginDialog has returned. Placement is also tested as plain arithmetic through
 * LoginDialogPosition.
 */
#include "dbaccess/fblogindlg.h"
#include "dbaccess/identfb.h"
#include "tests/dbaccess/logindialoghelper.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

class TestLoginDialog : public QObject {
    Q_OBJECT

private slots:
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void fieldsAndKeys();
    void upperCaseAndLimits_data();
    void upperCaseAndLimits();
    void focusAndPresets_data();
    void focusAndPresets();
    void answersTrimmed();
    void refusedAnswersChangeNothing_data();
    void refusedAnswersChangeNothing();
    void longNameWidensWindow();
    void nameThatLooksLikeMarkupShownAsTyped_data();
    void nameThatLooksLikeMarkupShownAsTyped();
    void position_data();
    void position();
    void placedOnOwnerInsideWorkArea();
    void enterAnswersTheFocusedButton_data();
    void enterAnswersTheFocusedButton();
};

// Positions are relative to the parent named in the second column, as QWidget geometry is. A width
// of -1 marks a label whose size follows its text, so only its top-left corner is fixed.
void TestLoginDialog::controlsAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("OK") << "OKButton"
                        << "FBLoginDlg" << QRect(109, 136, 75, 25) << "&OK";
    QTest::newRow("Cancel") << "CancelButton"
                            << "FBLoginDlg" << QRect(190, 136, 75, 25) << "Annuler";
    QTest::newRow("Panel") << "Panel"
                           << "FBLoginDlg" << QRect(8, 8, 259, 120) << QString();
    QTest::newRow("Bevel") << "Bevel"
                           << "Panel" << QRect(1, 24, 256, 9) << QString();
    QTest::newRow("Panel1") << "Panel1"
                            << "Panel" << QRect(2, 28, 255, 90) << QString();
    QTest::newRow("user") << "UserName"
                          << "Panel1" << QRect(95, 5, 153, 24) << QString();
    QTest::newRow("password") << "Password"
                              << "Panel1" << QRect(95, 33, 153, 24) << QString();
    QTest::newRow("role") << "RoleName"
                          << "Panel1" << QRect(95, 62, 153, 24) << QString();
    QTest::newRow("base label") << "LabelBase"
                                << "Panel" << QRect(6, 8, -1, -1) << "Base de données :";
    QTest::newRow("name label") << "DatabaseName"
                                << "Panel" << QRect(100, 8, -1, -1) << QString();
    QTest::newRow("user label") << "LabelUtilisateur"
                                << "Panel1" << QRect(8, 8, -1, -1) << "&Utilisateur :";
    QTest::newRow("password label") << "LabelMdp"
                                    << "Panel1" << QRect(8, 37, -1, -1) << "Mot de &passe :";
    QTest::newRow("role label") << "LabelRole"
                                << "Panel1" << QRect(8, 66, -1, -1) << "&Rôle :";
}

void TestLoginDialog::controlsAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    TFBLoginDlg dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("FBLoginDlg"));
    QCOMPARE(dialog.size(), QSize(273, 165));
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    if (geometry.width() < 0) {
        // Labels are sized to their text.
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // A control that is neither a label nor a push button has its text column left uncompared.
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
}

void TestLoginDialog::fieldsAndKeys() {
    TFBLoginDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Connexion à la base de données"));
    QCOMPARE(dialog.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dialog.font().pixelSize(), 11);
    // Equal minimum and maximum sizes mean the user cannot resize the window; only code can, as it
    // does for a long name.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

    // Accelerators lead to their fields.
    QCOMPARE(dialog.LabelUtilisateur->buddy(), dialog.UserName);
    QCOMPARE(dialog.LabelMdp->buddy(), dialog.Password);
    QCOMPARE(dialog.LabelRole->buddy(), dialog.RoleName);

    QCOMPARE(dialog.Password->echoMode(), QLineEdit::Password);
    QCOMPARE(
        dialog.Password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.Password),
        int('*'));
    QVERIFY(dialog.OKButton->isDefault());

    // Walks the focus chain from OK. The chain is a ring that also holds widgets which take no
    // focus, so those are stepped over before each comparison. OK is both the start and the last
    // expected entry, which proves that the tab order closes on itself: OK, Cancel, user,
    // password, role, OK.
    QWidget* order = dialog.OKButton;
    const QList<QWidget*> expected{dialog.CancelButton, dialog.UserName, dialog.Password, dialog.RoleName,
                                   dialog.OKButton};
    for (QWidget* next : expected) {
        order = order->nextInFocusChain();
        while (order->focusPolicy() == Qt::NoFocus)
            order = order->nextInFocusChain();
        QCOMPARE(order, next);
    }
}

void TestLoginDialog::upperCaseAndLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // 36 characters, 26 letters and 10 digits. The first 31 end at the digit 4, so the last five,
    // 56789, must be dropped.
    const QString tooLong = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QTest::newRow("user in capitals") << "UserName"
                                      << "jean.dupont"
                                      << "JEAN.DUPONT";
    QTest::newRow("role in capitals") << "RoleName"
                                      << "lecteur"
                                      << "LECTEUR";
    QTest::newRow("password as typed") << "Password"
                                       << "MdP secret"
                                       << "MdP secret";
    QTest::newRow("user: 31 characters at most") << "UserName" << tooLong << tooLong.left(31).toUpper();
    QTest::newRow("password: 31 characters at most") << "Password" << tooLong << tooLong.left(31);
    QTest::newRow("role: 31 characters at most") << "RoleName" << tooLong << tooLong.left(31).toUpper();
}

void TestLoginDialog::upperCaseAndLimits() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TFBLoginDlg dialog;
    auto* edit = dialog.findChild<QLineEdit*>(field);
    // Sends a key event per character, so capitals and the length limit are checked on typing
    // instead of on setText().
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

void TestLoginDialog::focusAndPresets_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("shownUser");
    QTest::addColumn<QString>("shownRole");

    const auto row = [](const char* name, const char* user, const char* role, const char* focused,
                        const char* shownUser, const char* shownRole) {
        QTest::newRow(name) << QString::fromUtf8(user) << QString::fromUtf8(role)
                            << QString::fromUtf8(focused) << QString::fromUtf8(shownUser)
                            << QString::fromUtf8(shownRole);
    };
    row("stored user: only the password is needed", "sysdba", "", "Password", "SYSDBA", "");
    row("no user: start there", "", "lecteur", "UserName", "", "LECTEUR");
    row("accented letters in capitals too", "élodie", "rôle", "Password", "ÉLODIE", "RÔLE");
}

void TestLoginDialog::focusAndPresets() {
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(QString, focused);
    QFETCH(QString, shownUser);
    QFETCH(QString, shownRole);

    QString password = QStringLiteral("pw");
    QString seenFocus, seenUser, seenRole, seenPassword;
    // Capturing by reference works because the callback runs while ShowLoginDialog is still on the
    // stack and these locals are alive.
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        seenFocus = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        seenUser = dialog.UserName->text();
        seenRole = dialog.RoleName->text();
        seenPassword = dialog.Password->text();
        // Cancel ends the modal loop; without an answer ShowLoginDialog would not return.
        dialog.CancelButton->click();
    });
    QVERIFY(!ShowLoginDialog(QStringLiteral("/data/Famille.fdb"), user, password, role, nullptr));
    QCOMPARE(seenFocus, focused);
    QCOMPARE(seenUser, shownUser);
    QCOMPARE(seenRole, shownRole);
    QCOMPARE(seenPassword, QStringLiteral("pw"));
}

// Trimming takes spaces, tabs and control characters from both ends and keeps inner spaces: the
// password ends in character 1 and a space, and comes back as its three words. A role made of
// blanks becomes empty. Return is pressed in the password field, so the default button accepts.
void TestLoginDialog::answersTrimmed() {
    QString user = QStringLiteral("sysdba");
    QString password = QStringLiteral("old");
    QString role;
    QString shownName;
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        shownName = dialog.DatabaseName->text();
        dialog.UserName->setText(QStringLiteral(" \tJEAN  "));
        dialog.Password->setText(QStringLiteral("  mot de passe\x01 "));
        dialog.RoleName->setText(QStringLiteral("   "));
        QTest::keyClick(dialog.Password, Qt::Key_Return);
    });
    QVERIFY(ShowLoginDialog(QStringLiteral("serveur:/data/Famille.fdb"), user, password, role, nullptr));
    QCOMPARE(shownName, QStringLiteral("serveur:/data/Famille.fdb"));
    QCOMPARE(user, QStringLiteral("JEAN"));
    QCOMPARE(password, QStringLiteral("mot de passe"));
    QCOMPARE(role, QString());
}

void TestLoginDialog::refusedAnswersChangeNothing_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

// The fields are overwritten before the refusal, so an edit that leaked into the caller's
// variables would show. After each way out, all three keep their values and no modal window
// remains.
void TestLoginDialog::refusedAnswersChangeNothing() {
    QFETCH(int, way);
    QString user = QStringLiteral("JEAN");
    QString password = QStringLiteral("secret");
    QString role = QStringLiteral("LECTEUR");
    whenLoginDialogShown([way](TFBLoginDlg& dialog) {
        dialog.UserName->setText(QStringLiteral("AUTRE"));
        dialog.Password->setText(QStringLiteral("autre"));
        dialog.RoleName->setText(QStringLiteral("AUTRE"));
        if (way == 0)
            dialog.CancelButton->click();
        else if (way == 1)
            QTest::keyClick(dialog.Password, Qt::Key_Escape);
        else
            dialog.close();
    });
    QVERIFY(!ShowLoginDialog(QStringLiteral("Lignorama"), user, password, role, nullptr));
    QCOMPARE(user, QStringLiteral("JEAN"));
    QCOMPARE(password, QStringLiteral("secret"));
    QCOMPARE(role, QStringLiteral("LECTEUR"));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            !QApplication::topLevelWidgets().contains(QApplication::activeModalWidget()));
}

// The window grows by exactly what the panel lacks. The label's right edge plus a margin of 2
// becomes the panel width: an edge at 300 gives a panel of 302, 43 more than the designed 259, so
// the window goes from 273 to 316 and the user field from 153 to 196.
void TestLoginDialog::longNameWidensWindow() {
    const QString longName =
        QStringLiteral("serveur-de-la-famille/3050:/donnees/genealogie/Lignorama/Famille.fdb");
    int width = 0;
    int labelRight = 0;
    int panelWidth = 0;
    int okRight = 0;
    int userWidth = 0;
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        width = dialog.width();
        labelRight = dialog.DatabaseName->x() + dialog.DatabaseName->sizeHint().width();
        panelWidth = dialog.Panel->width();
        okRight = dialog.width() - dialog.OKButton->geometry().right();
        userWidth = dialog.UserName->width();
        dialog.CancelButton->click();
    });
    QString user, password, role;
    ShowLoginDialog(longName, user, password, role, nullptr);
    // Guards the test itself: if the font made this name fit the designed panel, the formulas
    // below would not apply.
    QVERIFY(labelRight + 2 > 259);
    QCOMPARE(width, 273 + labelRight + 2 - 259);
    QCOMPARE(panelWidth, labelRight + 2);
    // QRect::right() is left + width - 1, so the designed button ends at 109 + 75 - 1 = 183, which
    // leaves 273 - 183 = 90.
    QCOMPARE(okRight, 273 - 183); // still anchored to the right edge
    QCOMPARE(userWidth, 153 + width - 273);

    // A short name keeps the designed width.
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        width = dialog.width();
        dialog.CancelButton->click();
    });
    ShowLoginDialog(QStringLiteral("x.fdb"), user, password, role, nullptr);
    QCOMPARE(width, 273);
}

void TestLoginDialog::nameThatLooksLikeMarkupShownAsTyped_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("bold tags") << "/donnees/<b>Famille</b>.fdb";
    QTest::newRow("a line break tag") << "serveur:/a<br>b.fdb";
}

// QLabel by default guesses whether its text is markup. text() returns the raw string either way,
// so comparing it is not enough; the size hint is what reveals swallowed tags, because it must be
// at least as wide as the name measured character for character.
void TestLoginDialog::nameThatLooksLikeMarkupShownAsTyped() {
    QFETCH(QString, name);
    int shownWidth = 0;
    int typedWidth = 0;
    QString text;
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        text = dialog.DatabaseName->text();
        // Read as markup, the tags would vanish and the name would be drawn narrower.
        shownWidth = dialog.DatabaseName->sizeHint().width();
        typedWidth = dialog.DatabaseName->fontMetrics().horizontalAdvance(name);
        dialog.CancelButton->click();
    });
    QString user, password, role;
    ShowLoginDialog(name, user, password, role, nullptr);
    QCOMPARE(text, name);
    QVERIFY2(shownWidth >= typedWidth, qPrintable(QStringLiteral("%1 < %2").arg(shownWidth).arg(typedWidth)));
}

void TestLoginDialog::position_data() {
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("reference");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1280, 1000);
    const QSize dialog(281, 191);
    // Centring takes half the size difference on each axis, as integers: (650 - 281) / 2 = 184 and
    // (520 - 191) / 2 = 164, added to the origin.
    QTest::newRow("centred on the reference")
        << QPoint(100, 80) << QSize(650, 520) << dialog << screen << QPoint(100 + 184, 80 + 164);
    QTest::newRow("odd difference truncated")
        << QPoint(0, 0) << QSize(282, 192) << dialog << screen << QPoint(0, 0);
    // (100 - 281) / 2 is -90 and (100 - 191) / 2 is -45 with C++ division; rounding down would
    // give -91 and -46.
    QTest::newRow("reference smaller than the window: truncated toward zero")
        << QPoint(500, 500) << QSize(100, 100) << dialog << screen << QPoint(500 - 90, 500 - 45);
    // Centring gives x = 1284, past the edge, so the window is pushed back to 1280 - 281 = 999; y
    // stays at 264.
    QTest::newRow("reference at the right edge")
        << QPoint(1100, 100) << QSize(650, 520) << dialog << screen << QPoint(1280 - 281, 100 + 164);
    QTest::newRow("reference below the bottom")
        << QPoint(100, 900) << QSize(650, 520) << dialog << screen << QPoint(284, 1000 - 191);
    QTest::newRow("reference beyond the left and top")
        << QPoint(-600, -500) << QSize(650, 520) << dialog << screen << QPoint(0, 0);
    // x is 1300 + 59 = 1359. y is 40 - 45 = -5, above this monitor's work area, so it becomes 30,
    // not 0.
    QTest::newRow("second monitor with an offset work area")
        << QPoint(1300, 40) << QSize(400, 100) << dialog << QRect(1280, 30, 1024, 738) << QPoint(1359, 30);
    // The right and bottom limits alone would give 10 + 200 - 281 = -71 and 20 + 100 - 191 = -71.
    // The left and top limits must have the last word, which brings the window to (10, 20).
    QTest::newRow("screen too small: top and left win")
        << QPoint(0, 0) << QSize(650, 520) << dialog << QRect(10, 20, 200, 100) << QPoint(10, 20);
}

void TestLoginDialog::position() {
    QFETCH(QPoint, origin);
    QFETCH(QSize, reference);
    QFETCH(QSize, dialog);
    QFETCH(QRect, workArea);
    QFETCH(QPoint, expected);
    QCOMPARE(LoginDialogPosition(origin, reference, dialog, workArea), expected);
}

// The owner starts about 200 pixels before the right edge and is 600 wide, so a window centred on
// it would overrun the work area and must end at its edge. Edges are compared as x + width, since
// QRect::right() is one less. Vertically the window stays centred, counting from the top of the
// owner's client area but with the height of its whole frame.
void TestLoginDialog::placedOnOwnerInsideWorkArea() {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(work.right() - 200, work.top() + 100, 600, 400);
    owner.show();
    // The owner's frame size can be relied on only once the window system has shown it.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QRect placed;
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        placed = dialog.frameGeometry();
        dialog.CancelButton->click();
    });
    QString user, password, role;
    ShowLoginDialog(QStringLiteral("x.fdb"), user, password, role, &owner);
    QCOMPARE(placed.x() + placed.width(), work.x() + work.width());
    QCOMPARE(placed.y(),
             owner.mapToGlobal(QPoint(0, 0)).y() + (owner.frameGeometry().height() - placed.height()) / 2);
}

void TestLoginDialog::enterAnswersTheFocusedButton_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Annuler") << "CancelButton" << false;
    QTest::newRow("OK") << "OKButton" << true;
    QTest::newRow("password field: the default button") << "Password" << true;
    QTest::newRow("user field: the default button") << "UserName" << true;
}

// Enter answers the button the user moved to; from a field, the default button answers.
void TestLoginDialog::enterAnswersTheFocusedButton() {
    QFETCH(QString, focused);
    QFETCH(bool, accepted);
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("secret");
    QString role;
    whenLoginDialogShown([&](TFBLoginDlg& dialog) {
        auto* target = dialog.findChild<QWidget*>(focused);
        // Gives focus as the Tab key would, then sends Return to that same widget.
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
    });
    // The return value alone tells which button answered: true for OK, false for Cancel.
    QCOMPARE(ShowLoginDialog(QStringLiteral("serveur:/data/Famille.fdb"), user, password, role, nullptr),
             accepted);
}

QTEST_MAIN(TestLoginDialog)
#include "test_logindialog.moc"
