/*
 * Tests the message window from both ends: built directly through TFMsg to inspect its layout,
 * texts and keys, and through MessageDialog to check the modal call and its answer. The direct
 * tests set the message, build the buttons and show the window without blocking, then send key or
 * mouse events and read the result. The modal tests queue a timer first, because MessageDialog
 * returns only once the window is answered. The clipboard, the override cursor and
 * MessageDialogHandler are shared by the whole process, so tests that depend on one of them set it
 * up themselves.
 */
#include "dialogs/buttontable.h"
#include "dialogs/loadnamedimage.h"
#include "dialogs/messagedialog.h"
#include "dialogs/readablecolour.h"
#include "dialogs/tfmsg.h"
#include "dialogs/tfwbutton.h"
#include "dialogs/tfworking.h"
#include "dialogs/working.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

// QTest stores column values through the meta-type system, which is how the DialogResult columns
// below are carried from a data function to its test.
Q_DECLARE_METATYPE(DialogResult)
Q_DECLARE_METATYPE(MessageKind)

namespace {

// Shows the window with show() rather than running it modally, so control comes back to the test
// while the window is open. The order is fixed: the text is set first, the buttons are built next,
// and the window is shown last. The default answer is taken out of the options and handed to build
// separately. The caller owns the window, and the pointers buttonsOf returns die with it.
std::unique_ptr<TFMsg> openMessage(const QString& text, DialogButtons set,
                                   MessageKind kind = MessageKind::Information,
                                   const MessageOptions& options = BoldText) {
    auto form = std::make_unique<TFMsg>(nullptr);
    form->setMessage(text, options);
    form->build(set, kind, nullptr, options.defaultAnswer);
    form->show();
    return form;
}

// Starts from the bold style and turns on the separate warning, with the answer No by default.
// Tests change single fields of the returned copy.
MessageOptions warningOptions(DialogResult defaultAnswer = DialogResult::No) {
    MessageOptions options(BoldText);
    options.defaultAnswer = defaultAnswer;
    options.warningFirst = true;
    return options;
}

// Finds the buttons by object name, Button1, Button2 and so on, and stops at the first number that
// has no button. The numbering must therefore start at 1 without gaps, or the later buttons go
// unseen. A window without buttons gives an empty list, so callers check before they use first().
QList<TFWButton*> buttonsOf(const TFMsg& form) {
    QList<TFWButton*> found;
    for (int number = 1;; ++number) {
        auto* button = form.findChild<TFWButton*>(QStringLiteral("Button%1").arg(number));
        if (!button)
            return found;
        found.append(button);
    }
}

} // namespace

// Qt Test runs the private slots one by one, and a slot with a matching _data function once for
// each row of it. Windows are built afresh inside the tests, so none is carried over to the next.
class TestMessageWindow : public QObject {
    Q_OBJECT

private slots:
    void buttonsInCreationOrder_data() {
        QTest::addColumn<DialogButtons>("set");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("results");

        // The set is given as No, Yes but the captions come out as Oui, Non: the order in which
        // the set is written has no effect. The numbers are the modal results, 6 for Yes and 7 for
        // No.
        QTest::newRow("yes no") << buttons({No, Yes}) << QStringList{"Oui", "Non"} << QList<int>{6, 7};
        QTest::newRow("cancel alone") << buttons({Cancel}) << QStringList{"Annuler"} << QList<int>{2};
        QTest::newRow("ok alone") << buttons({OK}) << QStringList{"OK"} << QList<int>{1};
        QTest::newRow("all eight, bits backwards")
            << buttons({Retry, Ignore, Cancel, OK, NoToAll, No, YesToAll, Yes})
            << QStringList{"Oui", "Oui à tout", "Non", "Non à tout", "OK", "Annuler", "Ignorer", "Réessayer"}
            << QList<int>{6, 10, 7, 9, 1, 2, 5, 4};
        QTest::newRow("retry before ignore in the bits")
            << buttons({Retry, Ignore}) << QStringList{"Ignorer", "Réessayer"} << QList<int>{5, 4};
        // Abort, All, Help and Close are accepted in a set but produce no button, so only OK is
        // left, and it is still Button1.
        QTest::newRow("abort all help close make nothing")
            << buttons({Abort, All, Help, Close, OK}) << QStringList{"OK"} << QList<int>{1};
        QTest::newRow("no button at all") << buttons({Abort, Help}) << QStringList{} << QList<int>{};
    }
    void buttonsInCreationOrder() {
        QFETCH(DialogButtons, set);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, results);
        const auto form = openMessage(QStringLiteral("Message"), set);
        const QList<TFWButton*> created = buttonsOf(*form);
        QStringList createdCaptions;
        QList<int> createdResults;
        // The right edge is inclusive, so -1 lets the first button start at x 0. A button at x 10
        // that is 80 wide ends at 89, and the next one must start at 90 or beyond.
        int previousRight = -1;
        for (TFWButton* button : created) {
            createdCaptions << button->text();
            createdResults << static_cast<int>(button->ModalResult());
            // Left to right in creation order, each wide enough for its glyph and caption.
            QVERIFY(button->x() > previousRight);
            previousRight = button->x() + button->width() - 1;
            QCOMPARE(button->width(), button->fittingWidth());
            QCOMPARE(button->GlyphSize(), button->height() - 2);
        }
        QCOMPARE(createdCaptions, captions);
        QCOMPARE(createdResults, results);
        // A set that makes no button has no default one, and first() must not be called on an
        // empty list.
        if (!created.isEmpty())
            QVERIFY(created.first()->isDefault());
    }

    void glyphs() {
        const auto form = openMessage(QStringLiteral("Message"), buttons({Yes, Ignore, Retry}));
        const QList<TFWButton*> created = buttonsOf(*form);
        // Checked before the indexing below, which relies on the creation order Yes, Ignore,
        // Retry.
        QCOMPARE(created.size(), 3);
        QVERIFY(!created[0]->Glyph().isNull());
        QVERIFY2(created[1]->Glyph().isNull(), "Ignorer has no picture");
        QVERIFY(!created[2]->Glyph().isNull());
    }

    // The expected numbers are modal results. Escape answers only in a set of two: 7 for Yes and
    // No, 2 for OK and Cancel. With one button or three it leaves the window open.
    void keys_data() {
        QTest::addColumn<DialogButtons>("set");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toFocusedButton");
        QTest::addColumn<int>("expected"); // 0: the window stays open

        QTest::newRow("yes no, enter") << buttons({Yes, No}) << int(Qt::Key_Return) << false << 6;
        QTest::newRow("yes no, keypad enter") << buttons({Yes, No}) << int(Qt::Key_Enter) << false << 6;
        QTest::newRow("yes no, escape") << buttons({Yes, No}) << int(Qt::Key_Escape) << false << 7;
        // Enter answers the button the user moved to, not the default one.
        QTest::newRow("yes no, enter on the focused no")
            << buttons({Yes, No}) << int(Qt::Key_Return) << true << 7;
        QTest::newRow("yes no, keypad enter on the focused no")
            << buttons({Yes, No}) << int(Qt::Key_Enter) << true << 7;
        QTest::newRow("ok cancel, enter on the focused cancel")
            << buttons({OK, Cancel}) << int(Qt::Key_Return) << true << 2;
        QTest::newRow("yes no, escape on the focused button")
            << buttons({Yes, No}) << int(Qt::Key_Escape) << true << 7;
        QTest::newRow("cancel alone, enter") << buttons({Cancel}) << int(Qt::Key_Return) << false << 2;
        QTest::newRow("cancel alone, escape does nothing")
            << buttons({Cancel}) << int(Qt::Key_Escape) << true << 0;
        QTest::newRow("ok alone, enter") << buttons({OK}) << int(Qt::Key_Return) << true << 1;
        QTest::newRow("ok cancel, escape") << buttons({OK, Cancel}) << int(Qt::Key_Escape) << false << 2;
        QTest::newRow("three buttons, escape does nothing")
            << buttons({Yes, No, Cancel}) << int(Qt::Key_Escape) << false << 0;
        QTest::newRow("no button, enter does nothing")
            << buttons({Help}) << int(Qt::Key_Return) << false << 0;
    }
    void keys() {
        QFETCH(DialogButtons, set);
        QFETCH(int, key);
        QFETCH(bool, toFocusedButton);
        QFETCH(int, expected);
        const auto form = openMessage(QStringLiteral("Message"), set);
        QWidget* target = form.get();
        const QList<TFWButton*> created = buttonsOf(*form);
        // The last button is never the default one when there are two, so an answer of 7 for Yes
        // and No proves that Enter followed the focus. Rows that set this flag need at least one
        // button in their set.
        if (toFocusedButton) {
            target = created.last();
            target->setFocus();
        }
        // Cleared so that a 0 read after the key means that no button answered.
        form->setResult(0);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(form->isVisible(), expected == 0);
        QCOMPARE(form->result(), expected);
    }

    // A question that warns starts on the careful answer: the focus is on that button, and Enter
    // (or Space on it) answers it; Tab then Enter still reaches "Oui".
    void defaultAnswerHasTheFocus_data() {
        QTest::addColumn<DialogButtons>("set");
        QTest::addColumn<DialogResult>("defaultAnswer");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("tabFirst");
        QTest::addColumn<QString>("focusedCaption");
        QTest::addColumn<DialogResult>("expected");

        QTest::newRow("no by default, enter") << buttons({Yes, No}) << DialogResult::No << int(Qt::Key_Return)
                                              << false << "Non" << DialogResult::No;
        QTest::newRow("no by default, keypad enter")
            << buttons({Yes, No}) << DialogResult::No << int(Qt::Key_Enter) << false << "Non"
            << DialogResult::No;
        QTest::newRow("no by default, space") << buttons({Yes, No}) << DialogResult::No << int(Qt::Key_Space)
                                              << false << "Non" << DialogResult::No;
        QTest::newRow("no by default, tab to yes then enter")
            << buttons({Yes, No}) << DialogResult::No << int(Qt::Key_Return) << true << "Oui"
            << DialogResult::Yes;
        // Escape and the default answer agree here, so this row shows that having a default does
        // not take the refusal away from Escape.
        QTest::newRow("no by default, escape still refuses")
            << buttons({Yes, No}) << DialogResult::No << int(Qt::Key_Escape) << false << "Non"
            << DialogResult::No;
        QTest::newRow("without a default, the first button")
            << buttons({Yes, No}) << DialogResult::None << int(Qt::Key_Return) << false << "Oui"
            << DialogResult::Yes;
        // The asked default No has no button in OK and Cancel, so the focus falls back to the
        // first button and Enter gives OK.
        QTest::newRow("a default the set lacks, the first button")
            << buttons({OK, Cancel}) << DialogResult::No << int(Qt::Key_Return) << false << "OK"
            << DialogResult::OK;
    }
    void defaultAnswerHasTheFocus() {
        QFETCH(DialogButtons, set);
        QFETCH(DialogResult, defaultAnswer);
        QFETCH(int, key);
        QFETCH(bool, tabFirst);
        QFETCH(QString, focusedCaption);
        QFETCH(DialogResult, expected);
        // MessageDialog shows nothing and returns None while no handler is set, so the handlers go
        // in before the call.
        InstallMessageDialogHandlers();
        QWidget owner;
        owner.setGeometry(100, 100, 500, 400);
        owner.show();
        QString focused;
        bool defaultMarked = false;
        // The real window, shown modally by MessageDialog, answered from the keyboard alone.
        QTimer::singleShot(0, [&] {
            // This runs inside the modal loop that MessageDialog starts below, which is why the
            // window can be found as the active modal one. The locals captured by reference are
            // still alive, since the call returns before this test does.
            auto* form = qobject_cast<TFMsg*>(QApplication::activeModalWidget());
            QVERIFY(form);
            // Focus is only settled once the window is active; before that focusWidget() could be
            // null or belong to the owner.
            QVERIFY(QTest::qWaitForWindowActive(form));
            if (tabFirst)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* button = qobject_cast<TFWButton*>(QApplication::focusWidget());
            if (button) {
                // Caption and default mark are read before the key is sent, because the key may
                // close the window and take the button with it.
                focused = button->text();
                defaultMarked = button->isDefault();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            // A key that answered nothing would leave the modal loop running and the test stuck.
            // Closing with 0 lets the comparison below fail instead.
            if (form->isVisible())
                form->done(0);
        });
        MessageOptions options = warningOptions(defaultAnswer);
        // Only the default answer is under test here, so the text is shown as one piece.
        options.warningFirst = false;
        QCOMPARE(
            MessageDialog(QStringLiteral("Remplacer ?"), MessageKind::Confirmation, set, &owner, options),
            expected);
        QCOMPARE(focused, focusedCaption);
        // After Tab the focus has left the button that was marked when the window opened, so the
        // mark is only required in rows without Tab.
        QVERIFY2(defaultMarked || tabFirst, "the focused button is drawn as the default one");
    }

    // The warning of a question stands apart, above it, in its own colours; the question keeps
    // the text's style; every line of both is shown, and Ctrl+C copies the whole text.
    void warningStandsApart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("question");

        // The first blank line divides the text: what stands before it is the warning, the rest is
        // the question. The expected parts use a plain line feed, as the labels turn each \r\n
        // pair into one.
        QTest::newRow("windows line breaks")
            << "Attention : ce fichier contient la sauvegarde de la base /srv/autre.fdb.\r\n\r\n"
               "Vous avez demandé la sauvegarde\r\nde la base X.\r\nConfirmez-vous ?"
            << "Attention : ce fichier contient la sauvegarde de la base /srv/autre.fdb."
            << "Vous avez demandé la sauvegarde\nde la base X.\nConfirmez-vous ?";
        // Without a blank line the warning is expected empty, so its label stays hidden and the
        // whole text is the question, although the options ask for a separate warning.
        QTest::newRow("no blank line: no warning apart") << "Une seule partie.\r\nDeux lignes."
                                                         << ""
                                                         << "Une seule partie.\nDeux lignes.";
        // The warning is 12 + 40 × 24 = 972 characters on one line, and the blank at its end is
        // expected to be kept.
        QTest::newRow("a warning too wide for the screen is wrapped")
            << QStringLiteral("Attention : ") + QStringLiteral("très long avertissement ").repeated(40) +
                   QStringLiteral("\n\nConfirmez-vous ?")
            << QStringLiteral("Attention : ") + QStringLiteral("très long avertissement ").repeated(40)
            << "Confirmez-vous ?";
    }
    void warningStandsApart() {
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QFETCH(QString, question);
        const auto form = openMessage(text, buttons({Yes, No}), MessageKind::Confirmation, warningOptions());
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->lbAvertissement->isVisible(), !warning.isEmpty());
        // Labels may hold zero width spaces as places to break a line. They are taken out of the
        // returned copy before comparing, and the label itself does not change.
        QCOMPARE(form->lbMsg->text().remove(QChar(0x200B)), question);
        QVERIFY(form->lbMsg->font().bold());
        // A label shorter than its size hint would cut off the last lines.
        QVERIFY(form->lbMsg->sizeHint().height() <= form->lbMsg->height());
        if (!warning.isEmpty()) {
            QLabel* shown = form->lbAvertissement;
            QCOMPARE(shown->text().remove(QChar(0x200B)), warning);
            QVERIFY(shown->font().bold());
            QVERIFY(shown->autoFillBackground());
            // Its own colours, readable against each other and unlike the question's.
            const QColor text = shown->palette().color(QPalette::WindowText);
            const QColor back = shown->palette().color(QPalette::Window);
            // The limit comes from the same header as the contrast function, so the test follows
            // it if it changes. The measured value is printed on failure.
            QVERIFY2(readablecolour::contrast(text, back) >= readablecolour::MinimumContrast,
                     qPrintable(QString::number(readablecolour::contrast(text, back))));
            QVERIFY(text != form->lbMsg->palette().color(QPalette::WindowText));
            QVERIFY(shown->geometry().bottom() < form->lbMsg->geometry().top());
            // The height a wrapped label needs depends on its width, while the size hint is worked
            // out for a width of its own, so it is enough that one of the two fits.
            QVERIFY(shown->heightForWidth(shown->width()) <= shown->height() ||
                    shown->sizeHint().height() <= shown->height());
            QVERIFY(form->frameGeometry().width() <=
                    QGuiApplication::primaryScreen()->availableGeometry().width());
        }
        QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
        // Outside the block above, text is again the fetched message and no longer the colour. The
        // copy must have the original \r\n pairs and the blank line between the parts, which
        // neither label shows.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void clickingAButtonAnswersIt() {
        const auto form = openMessage(QStringLiteral("Message"), buttons({Yes, No}));
        // Index 1 is the second button created, Non, hence the result 7 below.
        QTest::mouseClick(buttonsOf(*form).at(1), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), 7);
    }

    // Three ways out are tried: the title bar hints, Alt+F4 as a key event, and close(), which
    // returns false when the close event is refused. The set is Cancel alone, so even a window
    // with a Cancel button must stay open and keep the result 0.
    void cannotBeClosedByTheWindowManager() {
        const auto form = openMessage(QStringLiteral("Message"), buttons({Cancel}));
        QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(form->windowFlags() & Qt::WindowSystemMenuHint));
        QTest::keyClick(form.get(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(form->isVisible());
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(form->result(), 0);
    }

    void messageAreaHeight_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");

        QTest::newRow("one line") << "Une seule ligne." << 1;
        QTest::newRow("three line feeds") << "un\ndeux\ntrois\nquatre" << 4;
        // Three \r\n pairs make four lines. Counting both characters as breaks would give seven
        // and a panel almost twice too high.
        QTest::newRow("windows line breaks count once") << "un\r\ndeux\r\ntrois\r\nquatre" << 4;
        // Two breaks enclose three lines, and lines without text take the same height as others.
        QTest::newRow("empty lines count") << "\n\n" << 3;
        // The break at the end opens a second, empty line, which is counted too.
        QTest::newRow("trailing break") << "Base introuvable.\r\n" << 2;
    }
    void messageAreaHeight() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const auto form = openMessage(text, buttons({OK}));
        const int lineHeight = QFontMetrics(form->lbMsg->font()).lineSpacing();
        // The panel is never lower than 20 pixels. With a line spacing of 16, one line gives 20
        // and four lines give 64.
        QCOMPARE(form->PanelMsg->height(), qMax(lines * lineHeight, 20));
        // Every line is visible: the label is not cut by its panel.
        QVERIFY(form->lbMsg->sizeHint().height() <= form->PanelMsg->height());
    }

    void widthFollowsTheLongestLine_data() {
        QTest::addColumn<QString>("text");

        QTest::newRow("short") << "Court.";
        QTest::newRow("long single line")
            << "La sauvegarde de C:\\Bases\\Lignorama\\Famille.fdb est demandée.";
        QTest::newRow("long second line") << "Titre\r\nUne deuxième ligne plus longue que le minimum.";
    }
    void widthFollowsTheLongestLine() {
        QFETCH(QString, text);
        const auto form = openMessage(text, buttons({Yes, No}));
        const QFontMetrics metrics(form->lbMsg->font());
        int longest = 0;
        // The widest line decides, not the whole text, so the lines are measured one at a time.
        // The rows use only \r\n breaks, which is what this split expects.
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            longest = qMax(longest, metrics.horizontalAdvance(line));
        QVERIFY(form->lbMsg->width() >= qMax(longest, 286));
        QVERIFY(!form->lbMsg->wordWrap());
        // The label is at least 286 pixels wide, and a text narrower than that must give exactly
        // this width. A longest line of 400 would need 400 or more.
        if (longest < 286)
            QCOMPARE(form->lbMsg->width(), 286);
    }

    void lineTooWideForTheScreenIsWrapped() {
        // Twenty repeats of 37 characters make one line of 740, meant to be wider than the work
        // area. The blanks in it allow ordinary wrapping at words.
        const QString line = QStringLiteral("Une ligne d'information très longue, ").repeated(20);
        const auto form = openMessage(line + QStringLiteral("\r\nfin."), buttons({OK}));
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(form->lbMsg->wordWrap());
        QVERIFY(form->width() <= workArea.width());
        // Wrapping adds lines that a count of breaks in the text would miss, so the panel must
        // follow the height the label needs at its final width.
        QVERIFY(form->PanelMsg->height() >= form->lbMsg->heightForWidth(form->lbMsg->width()));
    }

    // A long Windows path has no blank to wrap at: it breaks anywhere rather than running out of
    // the window, and Ctrl+C still copies the text as it was given.
    void longPathIsWrappedAnywhere_data() {
        QTest::addColumn<QString>("text");
        const QString folders = QStringLiteral("Dossier_de_la_famille_Dupont_depuis_1850\\").repeated(12);
        QTest::newRow("windows path") << QStringLiteral("Impossible d'ouvrir C:\\%1Famille.fdb").arg(folders);
        // replace() changes the string in place, so it works on a copy and leaves the Windows form
        // alone.
        QTest::newRow("posix path")
            << QStringLiteral("Impossible d'ouvrir /%1Famille.fdb").arg(QString(folders).replace('\\', '/'));
        QTest::newRow("one word without separators")
            << QStringLiteral("Erreur ") + QStringLiteral("x").repeated(600) + QStringLiteral(" fin.");
    }
    void longPathIsWrappedAnywhere() {
        QFETCH(QString, text);
        const auto form = openMessage(text, buttons({OK}));
        QVERIFY(form->lbMsg->wordWrap());
        const int width = form->lbMsg->width();
        // Measures the label's own text rather than the message, so that break places added to it
        // count. The height of 100000 is there only to set no limit. A run that cannot be broken
        // would come out wider than the label and fail the check below.
        const QRect needed =
            QFontMetrics(form->lbMsg->font())
                .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, form->lbMsg->text());
        QVERIFY2(needed.width() <= width,
                 qPrintable(QStringLiteral("%1 > %2").arg(needed.width()).arg(width)));
        QVERIFY(form->PanelMsg->height() >= needed.height());
        QVERIFY(form->frameGeometry().width() <=
                QGuiApplication::primaryScreen()->availableGeometry().width());
        QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // The real window, shown for an owner: centred on it, then kept inside the screen.
    void placedOnItsOwner_data() {
        QTest::addColumn<QPoint>("ownerOffset"); // from the work area's top left
        QTest::addColumn<bool>("centred");
        QTest::newRow("owner inside the screen") << QPoint(100, 100) << true;
        // The owner is 500 by 400, so its centre lies at 600 + 250 = 850 and 650 + 200 = 850 from
        // the work area's corner. Centring on it would push the window past the edges.
        QTest::newRow("owner past the bottom right") << QPoint(600, 650) << false;
        // The owner's centre is at -300 + 250 = -50 and -250 + 200 = -50, outside the work area,
        // so the window has to be moved right and down.
        QTest::newRow("owner past the top left") << QPoint(-300, -250) << false;
    }
    void placedOnItsOwner() {
        QFETCH(QPoint, ownerOffset);
        QFETCH(bool, centred);
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        owner.setGeometry(QRect(workArea.topLeft() + ownerOffset, QSize(500, 400)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Built by hand because openMessage passes no owner. Declared after the owner, the window
        // is destroyed before it.
        TFMsg form(&owner);
        form.setMessage(QStringLiteral("Question ?"), BoldText);
        form.build(buttons({Yes, No}), MessageKind::Confirmation, &owner);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The frame is measured only after the window is exposed, since the title bar and borders
        // are not known before that.
        const QRect placed = form.frameGeometry();
        QVERIFY2(workArea.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(placed.x())
                                                           .arg(placed.y())
                                                           .arg(placed.width())
                                                           .arg(placed.height())));
        if (centred) {
            // Integer centres round when a size is even, so one pixel of difference is allowed.
            QVERIFY(qAbs(placed.center().x() - owner.frameGeometry().center().x()) <= 1);
            QVERIFY(qAbs(placed.center().y() - owner.frameGeometry().center().y()) <= 1);
        } else {
            // Moved only as far as needed: it touches the edge it was pushed from.
            QVERIFY(placed.right() == workArea.right() || placed.left() == workArea.left());
            QVERIFY2(placed.bottom() == workArea.bottom() || placed.top() == workArea.top(),
                     qPrintable(QStringLiteral("%1 %2 %3 %4")
                                    .arg(placed.top())
                                    .arg(placed.bottom())
                                    .arg(workArea.top())
                                    .arg(workArea.bottom())));
        }
    }

    void buttonsNeverCropped() {
        const auto form = openMessage(QStringLiteral("x"), buttons({Yes, YesToAll, No, NoToAll, OK, Cancel}));
        const QList<TFWButton*> created = buttonsOf(*form);
        // A one-letter message needs almost no width, so the buttons alone decide it. Six buttons
        // of 80 pixels would need 480 + 24 = 504.
        int total = 20 + 4;
        for (TFWButton* button : created)
            total += button->width();
        QVERIFY(form->p_Main->width() >= total);
        QVERIFY(created.first()->x() >= 0);
    }

    void kindLooks_data() {
        // The kind is a plain number so that 4 and 255 can be tried as well. They must look like
        // an error and not leave the window without a title or picture.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("picture");

        QTest::newRow("warning") << 0 << "Attention"
                                 << "mwarning";
        QTest::newRow("error") << 1 << "Erreur"
                               << "merror";
        QTest::newRow("information") << 2 << "Informations"
                                     << "minfo";
        QTest::newRow("confirmation") << 3 << "Confirmation"
                                      << "mconfirm";
        QTest::newRow("4 looks like an error") << 4 << "Erreur"
                                               << "merror";
        QTest::newRow("255 looks like an error") << 255 << "Erreur"
                                                 << "merror";
    }
    void kindLooks() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, picture);
        const auto form =
            openMessage(QStringLiteral("Message"), buttons({OK}), static_cast<MessageKind>(kind));
        QCOMPARE(form->windowTitle(), caption);
        QPixmap expected;
        LoadNamedImage(expected, picture);
        // Two null pixmaps would compare equal below, so a picture that failed to load has to stop
        // the test here.
        QVERIFY2(!expected.isNull(), "the build puts the pictures beside the program");
        QCOMPARE(form->Image->pixmap().toImage(), expected.toImage());
    }

    // Styles are sums of bits: 1 bold, 2 italic, 4 underline, 8 strike out. The value 6 is 2 + 4,
    // so italic and underline must be on and the other two off.
    void textStyle_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("bold") << 1;
        QTest::newRow("regular") << 0;
        QTest::newRow("italic underline") << 6;
        QTest::newRow("strike out") << 8;
    }
    void textStyle() {
        QFETCH(int, style);
        const auto form = openMessage(QStringLiteral("Message"), buttons({OK}), MessageKind::Information,
                                      static_cast<TextStyle>(style));
        const QFont font = form->lbMsg->font();
        QCOMPARE(font.bold(), bool(style & 1));
        QCOMPARE(font.italic(), bool(style & 2));
        QCOMPARE(font.underline(), bool(style & 4));
        QCOMPARE(font.strikeOut(), bool(style & 8));
        QCOMPARE(form->lbMsg->toolTip(), QStringLiteral("Appuyez sur Ctrl+C pour copier ce texte."));
    }

    void markupIsShownAsText() {
        const auto form = openMessage(QStringLiteral("<b>C:\\a&b.fdb</b>"), buttons({OK}));
        // QLabel guesses the format by default and would take the <b> as markup. Plain text keeps
        // the tag and the ampersand of the path visible.
        QCOMPARE(form->lbMsg->textFormat(), Qt::PlainText);
    }

    void ctrlCCopiesTheExactText() {
        // The text has a \r\n pair, a tab and two blanks at the end, all of which a copy taken
        // from a tidied display text could lose.
        const QString text = QStringLiteral("Première ligne\r\n\tC:\\Bases\\Famille.fdb  ");
        const auto form = openMessage(text, buttons({Yes, No}));
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        // The key goes to a button and not to the window, because a button normally has the focus
        // when someone presses Ctrl+C.
        QTest::keyClick(buttonsOf(*form).first(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QVERIFY(form->isVisible());
    }

    // Clicking the text switches its mark on and off. The first click marks and copies, the second
    // only removes the mark, and the third marks and copies again. Other text is put in the
    // clipboard before the first two clicks, so a copy made or missed at the wrong moment shows
    // up.
    void clickCopiesOnlyWhenMarking() {
        const QString text = QStringLiteral("Ligne 1\r\nLigne 2");
        const auto form = openMessage(text, buttons({OK}));
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("avant"));
        QTest::mouseClick(form->lbMsg, Qt::LeftButton);
        QCOMPARE(clipboard->text(), text);
        QVERIFY(form->lbMsg->autoFillBackground());

        clipboard->setText(QStringLiteral("entre"));
        QTest::mouseClick(form->lbMsg, Qt::LeftButton);
        QCOMPARE(clipboard->text(), QStringLiteral("entre"));
        QVERIFY(!form->lbMsg->autoFillBackground());

        QTest::mouseClick(form->lbMsg, Qt::LeftButton);
        QCOMPARE(clipboard->text(), text);
        QVERIFY(form->isVisible());
    }

    // The installed handler, through MessageDialog, answered as a person would.
    void handlerShowsAModalWindowAndAnswers_data() {
        QTest::addColumn<DialogButtons>("set");
        QTest::addColumn<DialogResult>("pressed");

        QTest::newRow("yes") << buttons({Yes, No}) << DialogResult::Yes;
        QTest::newRow("no") << buttons({Yes, No}) << DialogResult::No;
        QTest::newRow("cancel") << buttons({Cancel}) << DialogResult::Cancel;
        QTest::newRow("retry") << buttons({Retry, Ignore}) << DialogResult::Retry;
    }
    void handlerShowsAModalWindowAndAnswers() {
        QFETCH(DialogButtons, set);
        QFETCH(DialogResult, pressed);
        InstallMessageDialogHandlers();
        QWidget owner;
        owner.setGeometry(100, 100, 500, 400);
        owner.show();
        // QPointer turns null when its window is deleted, so it can be read after the call, where
        // a plain pointer would dangle.
        QPointer<TFMsg> seen;
        QTimer::singleShot(0, [&seen] { seen = qobject_cast<TFMsg*>(QApplication::activeModalWidget()); });
        answerNextModalMessage(pressed);
        const DialogResult result =
            MessageDialog(QStringLiteral("Question ?"), MessageKind::Confirmation, set, &owner, BoldText);
        QCOMPARE(result, pressed);
        QVERIFY2(seen.isNull(), "the window is destroyed before MessageDialog returns");
    }

    void messageClosesTheWorkingWindowFirst() {
        InstallMessageDialogHandlers();
        ShowWorking(QStringLiteral("Merci de patienter..."), true);
        // The working window and its pointer must really be there first, or finding them gone
        // later would prove nothing.
        QVERIFY(WorkingForm());
        QVERIFY(QApplication::overrideCursor());
        bool workingGoneWhenShown = false;
        bool pointerBackWhenShown = false;
        // Looked at from inside the modal loop, while the message is still waiting. A check after
        // MessageDialog returns could not tell whether the working window went away before or
        // after the message appeared. Both flags start false, so the test also fails if this never
        // runs.
        QTimer::singleShot(0, [&] {
            workingGoneWhenShown = WorkingForm() == nullptr;
            pointerBackWhenShown = QApplication::overrideCursor() == nullptr;
        });
        answerNextModalMessage(DialogResult::OK);
        QCOMPARE(MessageDialog(QStringLiteral("Fini."), MessageKind::Information, buttons({OK}), nullptr,
                               BoldText),
                 DialogResult::OK);
        QVERIFY(workingGoneWhenShown);
        QVERIFY(pointerBackWhenShown);
    }

    void withoutHandlerNothingIsShown() {
        // The handler is shared by the whole process, so the one in place is kept and put back
        // after the call.
        const MessageDialogProc saved = MessageDialogHandler;
        MessageDialogHandler = nullptr;
        QCOMPARE(MessageDialog(QStringLiteral("x"), MessageKind::Error, buttons({OK}), nullptr, BoldText),
                 DialogResult::None);
        MessageDialogHandler = saved;
    }

    void recorderAnswersInsteadOfAPerson_data() {
        QTest::addColumn<DialogButtons>("set");
        QTest::addColumn<QList<DialogResult>>("queued");
        QTest::addColumn<QList<DialogResult>>("answers");
        QTest::addColumn<DialogResult>("defaultAnswer");

        const DialogResult none = DialogResult::None;
        QTest::newRow("default of yes no is yes")
            << buttons({No, Yes}) << QList<DialogResult>{} << QList<DialogResult>{DialogResult::Yes} << none;
        // With nothing queued the recorder gives the first button in creation order, and Ignore is
        // created before Retry whatever the order of the set.
        QTest::newRow("default of retry ignore is ignore")
            << buttons({Retry, Ignore}) << QList<DialogResult>{} << QList<DialogResult>{DialogResult::Ignore}
            << none;
        // Queued answers are used up first: the first call gets No, the second finds the queue
        // empty and gets Yes, the first button.
        QTest::newRow("queued then default")
            << buttons({Yes, No}) << QList<DialogResult>{DialogResult::No}
            << QList<DialogResult>{DialogResult::No, DialogResult::Yes} << none;
        QTest::newRow("no button answers none")
            << buttons({Help}) << QList<DialogResult>{} << QList<DialogResult>{DialogResult::None} << none;
        // The default asked for is No, yet the recorder answers Yes. It notes the option for tests
        // to read and does not act on it.
        QTest::newRow("a default asked for is recorded")
            << buttons({Yes, No}) << QList<DialogResult>{} << QList<DialogResult>{DialogResult::Yes}
            << DialogResult::No;
    }
    void recorderAnswersInsteadOfAPerson() {
        QFETCH(DialogButtons, set);
        QFETCH(QList<DialogResult>, queued);
        QFETCH(QList<DialogResult>, answers);
        QFETCH(DialogResult, defaultAnswer);
        MessageOptions options(BoldText);
        options.defaultAnswer = defaultAnswer;
        const MessageDialogProc before = MessageDialogHandler;
        {
            // The recorder stands in for the handler only inside this block. Its end must come
            // before the last check, which looks at the handler after the recorder is gone.
            MessageRecorder recorder;
            for (const DialogResult answer : queued)
                recorder.answer(answer);
            QWidget owner;
            // One question is asked for each expected answer, which can be more than were queued.
            // The number in the text shows below that last() is the latest call: after two
            // questions it must be "Question 1".
            for (int i = 0; i < answers.size(); ++i)
                QCOMPARE(MessageDialog(QStringLiteral("Question %1").arg(i), MessageKind::Confirmation, set,
                                       &owner, options),
                         answers.at(i));
            QCOMPARE(recorder.count(), answers.size());
            QCOMPARE(recorder.last().text, QStringLiteral("Question %1").arg(answers.size() - 1));
            QCOMPARE(recorder.last().kind, MessageKind::Confirmation);
            QCOMPARE(recorder.last().buttons, set);
            QCOMPARE(recorder.last().owner.data(), &owner);
            QCOMPARE(recorder.last().style, BoldText);
            QCOMPARE(recorder.last().defaultAnswer, defaultAnswer);
        }
        QVERIFY2(!MessageDialogHandler == !before, "the previous handler is back");
    }
};

QTEST_MAIN(TestMessageWindow)
#include "test_messagewindow.moc"
