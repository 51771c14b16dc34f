/*
 * Drives the main window through its own widgets and checks its look, start values, database
 * check, dialogs, keyboard use and operations. A test first writes the registry text or the stored
 * database field it needs and then builds the window, which reads them as it is constructed and
 * shown. Showing the window runs the database check, either inside show() or, after
 * checkAfterFirstPaint(), a little later from the event loop. Modal file dialogs are handled by a
 * callback queued before the click that opens them, and MessageRecorder records the messages so
 * that a test can count and read them.
 */
#include "dbaccess/openandcheck.h"
#include "dialogs/readablecolour.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "localdb/localdbtexts.h"
#include "platform/registry.h"
#include "resources/u_restorestrings.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/showncolours.h"
#include "window/clickablepicture.h"
#include "window/filenameedit.h"
#include "window/firstrun.h"
#include "window/picture.h"
#include "window/screencursor.h"
#include "window/tfmain.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <optional>

namespace {

// Runs action once the event loop is back, on the dialog that is then modal.
void onNextFileDialog(std::function<void(QFileDialog*)> action) {
    // The call that opens the dialog blocks in the dialog's own event loop, and that loop fires
    // this timer. So the callback is queued before the click, and it has to accept or reject the
    // dialog, or the click never returns. Callers can capture their locals by reference because
    // the callback has run by the time the click is over.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Another modal window, or none yet, may be active when the timer fires. The callback is
        // then queued again, and this repeats on each turn of the event loop until a file dialog
        // is up.
        if (!dialog) {
            onNextFileDialog(action);
            return;
        }
        action(dialog);
    });
}

// Builds the registry file's text and tells null from empty. A null path writes no Path key, an
// empty one writes the key without its value. For the list, an empty list writes no Settings key,
// a null entry writes no value and an empty entry writes an empty value. Texts go in as given,
// without escaping, so the paths passed here use forward slashes.
QString lignoramaKeys(const QString& pathFileNameBdd, const QStringList& nomBase) {
    QString text;
    if (!pathFileNameBdd.isNull()) {
        text += QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n");
        if (!pathFileNameBdd.isEmpty())
            text += QStringLiteral("\"PathFileNameBdd\"=\"%1\"\r\n").arg(pathFileNameBdd);
        // A blank line ends the section, so that the Settings key that may follow starts on its
        // own.
        text += QStringLiteral("\r\n");
    }
    if (!nomBase.isEmpty()) {
        text += QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Settings]\r\n");
        // The number in the value's name is the position in the list, and skipped entries keep
        // theirs. With {"a", null, "b"} the text holds NomBase0 and NomBase2, which gives the
        // reader a gap to step over.
        for (int i = 0; i < nomBase.size(); ++i) {
            if (!nomBase.at(i).isNull())
                text += QStringLiteral("\"NomBase%1\"=\"%2\"\r\n").arg(i).arg(nomBase.at(i));
        }
    }
    return text;
}

// Reads the entries of the drop-down list, not the text in the edit field, so a test can compare
// the history and the current database separately.
QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// The named control that holds the keyboard focus (a field's inner editor counts as the field).
QString focusedControl() {
    QWidget* focused = QApplication::focusWidget();
    // Climbs from an unnamed inner widget to its nearest named ancestor. The backup field's line
    // edit and button have names of their own, so focus there reads as "edit" or "browse" and not
    // as "edNomSauv". With no focus at all the result is a null string.
    while (focused && focused->objectName().isEmpty())
        focused = focused->parentWidget();
    return focused ? focused->objectName() : QString();
}

// The operations' own lines; the line that closes an operation is read by the outcome tests.
QStringList logLines(const TFMain& window) {
    return logLinesBeforeOutcome(window);
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name, and Qt Test runs init again
// before each row. Rows therefore never see the registry or settings of the row before, and no
// test depends on the order of the slots.
class TestTFMain : public QObject {
    Q_OBJECT

public:
    explicit TestTFMain(IsolatedHome& home) : m_home(home) {}

private slots:
    void init() {
        m_home.removeRegistry();
        IsolatedHome::forgetSettings();
    }

    // One row for each control: its object name, its exact class, its fixed size and whether its
    // font is bold. A control that is renamed, given another class or resized has to be changed
    // here too.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("width");  // -1: not fixed
        QTest::addColumn<int>("height"); // -1: not fixed
        QTest::addColumn<bool>("bold");

        QTest::newRow("PanInfos") << "PanInfos"
                                  << "QWidget" << -1 << 96 << false;
        QTest::newRow("IATitle1") << "IATitle1"
                                  << "TPicture" << -1 << -1 << false;
        QTest::newRow("MemoEntete") << "MemoEntete"
                                    << "QTextEdit" << 450 << -1 << false;
        QTest::newRow("Panel1") << "Panel1"
                                << "QWidget" << -1 << 26 << false;
        QTest::newRow("imInfos") << "imInfos"
                                 << "TClickablePicture" << 16 << -1 << false;
        // With the information icon before it, as wide as the label below: the fields line up.
        QTest::newRow("LabelBase") << "LabelBase"
                                   << "QLabel" << 147 << -1 << true;
        QTest::newRow("edNomBase") << "edNomBase"
                                   << "TChoiceCombo" << -1 << -1 << false;
        QTest::newRow("btnSelectBase") << "btnSelectBase"
                                       << "QToolButton" << 23 << -1 << false;
        QTest::newRow("Panel2") << "Panel2"
                                << "QWidget" << -1 << 26 << false;
        // The icon's 16 pixels and the 147 of LabelBase make 163, which leaves 4 to reach the 167
        // of this label. Changing one of these widths moves the fields out of line, which
        // fieldsLineUp checks on the shown window.
        QTest::newRow("Label1") << "Label1"
                                << "QLabel" << 167 << -1 << true;
        QTest::newRow("edNomSauv") << "edNomSauv"
                                   << "TFileNameEdit" << -1 << -1 << false;
        QTest::newRow("btnSauvegardes") << "btnSauvegardes"
                                        << "QToolButton" << 23 << -1 << false;
        QTest::newRow("cbFichierLocal") << "cbFichierLocal"
                                        << "QCheckBox" << -1 << -1 << true;
        QTest::newRow("Panel3") << "Panel3"
                                << "QWidget" << -1 << -1 << false;
        QTest::newRow("Image1") << "Image1"
                                << "TPicture" << 123 << -1 << false;
        QTest::newRow("Panel4") << "Panel4"
                                << "QWidget" << -1 << -1 << false;
        QTest::newRow("MemoInfos") << "MemoInfos"
                                   << "QPlainTextEdit" << -1 << -1 << false;
        QTest::newRow("Panel5") << "Panel5"
                                << "QWidget" << -1 << 26 << false;
        QTest::newRow("btnRestore") << "btnRestore"
                                    << "QPushButton" << -1 << -1 << true;
        QTest::newRow("btnSauve") << "btnSauve"
                                  << "QPushButton" << -1 << -1 << true;
        QTest::newRow("btnQuitter") << "btnQuitter"
                                    << "QPushButton" << -1 << -1 << true;
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, bold);

        TFMain window;
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        // The meta-object gives the class itself, not a base class: a TChoiceCombo does not pass
        // as a QComboBox. A derived class without Q_OBJECT would report its base's name here.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // A fixed size is one whose minimum and maximum are equal, so both are compared. A control
        // that merely happens to have the right size in the current layout would fail. With -1 the
        // dimension is left unchecked.
        if (width >= 0) {
            QCOMPARE(control->minimumWidth(), width);
            QCOMPARE(control->maximumWidth(), width);
        }
        if (height >= 0) {
            QCOMPARE(control->minimumHeight(), height);
            QCOMPARE(control->maximumHeight(), height);
        }
        QCOMPARE(control->font().bold(), bold);
    }

    void textsHintsAndLook() {
        TFMain window;
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Sauvegarde / Restauration bases de données Lignorama - version 1.0.0.0"));
        // The window opens at its greatest width: 650 is both the starting width and the maximum,
        // and the user can narrow it down to 500.
        QCOMPARE(window.size(), QSize(650, 488));
        QCOMPARE(window.minimumWidth(), 500);
        QCOMPARE(window.maximumWidth(), 650);
        // This is the family asked for, not the one the system found, so the test also passes on a
        // computer where Tahoma is not installed.
        QCOMPARE(window.font().families().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(window.font().pixelSize(), 13);

        // The two lines of the header are one sentence: one paragraph, wrapped where the width ends.
        QCOMPARE(window.MemoEntete->toPlainText(),
                 QStringLiteral("Cet utilitaire vous permet de sauvegarder votre base de données dans un "
                                "fichier externe de type \"backup\" et de la restaurer ou la recréer à "
                                "partir de ce fichier ou d'une autre sauvegarde du même type (fichier "
                                "d'extension .FBK ou .GBK) effectuée automatiquement lors d'une optimisation "
                                "ou si la sauvegarde au démarrage a été activée."));
        QCOMPARE(window.MemoEntete->document()->blockCount(), 1);
        QVERIFY(window.MemoEntete->isReadOnly());
        QCOMPARE(window.PanInfos->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(window.IATitle1->toolTip(), QStringLiteral("tiatitle"));
        QCOMPARE(window.imInfos->toolTip(), QStringLiteral("Informations"));
        // The underlined letter of Alt is the only addition to the captions.
        QCOMPARE(window.LabelBase->text(), QStringLiteral("&Base de données:"));
        QCOMPARE(window.Label1->text(), QStringLiteral("&Fichier de sauvegarde:"));
        QCOMPARE(window.cbFichierLocal->text(), QStringLiteral("Fichier local"));
        QVERIFY(window.cbFichierLocal->isChecked());
        // Five parts mean four line breaks in the hint. The first and last parts are compared by
        // their words below.
        QCOMPARE(window.cbFichierLocal->toolTip().split(QLatin1Char('\n')).size(), 5);
        QVERIFY(window.cbFichierLocal->toolTip().startsWith(QStringLiteral(
            "Si la base est locale, le fichier de sauvegarde doit avoir une adresse locale.\n")));
        QVERIFY(window.cbFichierLocal->toolTip().endsWith(QStringLiteral("soit installé\nsur ce poste.")));
        QCOMPARE(window.edNomBase->maxVisibleItems(), 10);
        QVERIFY(window.edNomBase->isEditable());
        QCOMPARE(window.edNomSauv->browseButton()->minimumWidth(), 23);

        const QList<QPushButton*> row{window.btnRestore, window.btnSauve, window.btnQuitter};
        const QStringList captions{QStringLiteral("&Restauration"), QStringLiteral("&Sauvegarde"),
                                   QStringLiteral("&Quitter")};
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row.at(i)->text(), captions.at(i));
            QCOMPARE(row.at(i)->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(row.at(i)->isFlat());
            // QColor::name() writes 243, 232, 197 as #f3e8c5. The style sheet has to spell the
            // colour in that lower-case form, since this is a plain text search.
            QVERIFY(row.at(i)->styleSheet().contains(QColor(243, 232, 197).name()));
        }
        // Right-aligned, in this order from left to right.
        window.show();
        // Positions are settled by the layout when the window is shown; before that, these
        // comparisons would read unplaced buttons.
        QVERIFY(window.btnRestore->x() < window.btnSauve->x());
        QVERIFY(window.btnSauve->x() < window.btnQuitter->x());
        QVERIFY(window.btnQuitter->geometry().right() > window.Panel5->width() - 10);

        // Keyboard users and screen readers find each field by its label.
        QCOMPARE(window.LabelBase->buddy(), window.edNomBase);
        QCOMPARE(window.Label1->buddy(), window.edNomSauv);
        QCOMPARE(window.LabelGarder->buddy(), window.seGarderSauvegardes);
        // The number counts the copies kept besides the backup, as the label reads: "Garder aussi
        // les 3 sauvegardes précédentes" leaves four files.
        QCOMPARE(window.LabelGarder->text(), QStringLiteral("&Garder aussi les"));
        QCOMPARE(window.LabelGarderFin->text(), QStringLiteral("sauvegardes précédentes"));
        QCOMPARE(window.seGarderSauvegardes->accessibleName(),
                 QStringLiteral("Garder aussi les N sauvegardes précédentes"));
        QCOMPARE(window.seGarderSauvegardes->value(), 0); // no dated copy unless asked
        QCOMPARE(window.seGarderSauvegardes->maximum(), 99);
        // Focus given to the composite field goes on to its inner line edit. The label's Alt
        // shortcut relies on this: keyboardUse expects "edit" after Alt+F.
        QCOMPARE(window.edNomSauv->focusProxy(), window.edNomSauv->lineEdit());

        // Tab reaches every control, from field to field, top to bottom, then the header's two
        // buttons before it starts again.
        window.activateWindow();
        // Keyboard focus exists only in an active window, so the Tab walk has to wait for the
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.edNomBase->setFocus();
        QStringList order;
        // There are 19 stops. Each turn notes the focused control and then presses Tab, so the
        // twentieth entry is the first control again and proves that the walk closes its circle. A
        // new control in the window adds a stop: both this count and the list below then change.
        // The log is among the stops, so Tab has to leave it and not be taken as text.
        for (int i = 0; i < 20; ++i) {
            order << focusedControl();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"edNomBase",
                                     "btnSelectBase",
                                     "edit",
                                     "browse",
                                     "btnSauvegardes",
                                     "btnCopieAilleurs",
                                     "btnSauvegardeAuto",
                                     "cbFichierLocal",
                                     "cbVerifierSauvegarde",
                                     "cbGarderCalendrier",
                                     "seGarderSauvegardes",
                                     "btnEnregistrerJournal",
                                     "btnCopierJournal",
                                     "MemoInfos",
                                     "btnRestore",
                                     "btnSauve",
                                     "btnQuitter",
                                     "btnAdminSettings",
                                     "imInfos",
                                     "edNomBase"}));
        window.hide();
    }

    // The two dialogs are read differently. The database dialog is kept by the window as
    // OpenDialog and can be examined after it was rejected. The backup field's dialog is read
    // inside the callback, while it is certainly open, and only the copies are compared
    // afterwards.
    void fileDialogs() {
        TFMain window;
        // Made at the first selection, not with the window.
        QVERIFY(!window.findChild<QFileDialog*>());
        QFileDialog* shown = nullptr;
        onNextFileDialog([&](QFileDialog* dialog) {
            shown = dialog;
            dialog->reject();
        });
        window.btnSelectBase->click();
        QVERIFY(shown);
        QCOMPARE(shown, window.OpenDialog);
        QCOMPARE(shown->objectName(), QStringLiteral("OpenDialog"));
        QCOMPARE(shown->windowTitle(), QStringLiteral("Fichier de la base de données"));
        // Each filter shows its patterns once.
        QCOMPARE(shown->nameFilters(), (QStringList{QStringLiteral("Bases Firebird/Interbase (*.fdb *.gdb)"),
                                                    QStringLiteral("Tous les fichiers (*)")}));
        // AnyFile accepts a name that does not exist yet, though the dialog is an opening one.
        // selectingANewFileChecksIt needs this to choose the name of a database still to be made.
        QCOMPARE(shown->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(shown->viewMode(), QFileDialog::Detail);
        QCOMPARE(shown->acceptMode(), QFileDialog::AcceptOpen);

        QString title;
        QStringList filters;
        QString selectedFilter;
        QString suffix;
        // This and the mode below start at the opposite of the expected value, so the test fails
        // if the callback never ran.
        bool confirmsOverwrite = true;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        onNextFileDialog([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            suffix = dialog->defaultSuffix();
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            mode = dialog->acceptMode();
            dialog->reject();
        });
        window.edNomSauv->browse();
        QCOMPARE(title, QStringLiteral("Fichier de sauvegarde"));
        QCOMPARE(filters,
                 (QStringList{QStringLiteral("Sauvegardes Firebird/Interbase (*.fbk *.FBK *.gbk *.GBK)"),
                              QStringLiteral("Tous les fichiers (*)")}));
        QCOMPARE(selectedFilter, filters.first());
        QCOMPARE(suffix, QStringLiteral("fbk"));
        // The dialog does not ask before an existing file is chosen; choosing a name only fills
        // the field, and nothing is written at that point.
        QVERIFY(!confirmsOverwrite);
        QCOMPARE(mode, QFileDialog::AcceptSave);
    }

    void saveDialogChoiceFillsTheField() {
        QTemporaryDir dir;
        TFMain window;
        // The name is given without an extension, so the ".fbk" in the result comes from the
        // dialog's default suffix. accept is a protected slot of QFileDialog, which is why it is
        // invoked by name through the meta-object.
        onNextFileDialog([&](QFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(QStringLiteral("famille"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.edNomSauv->browse();
        QCOMPARE(window.edNomSauv->fileName(), dir.filePath(QStringLiteral("famille.fbk")));
    }

    // Each row gives the registry's content and the three things the window makes of it: the
    // database field, its drop-down list and the proposed backup. The backup goes into a "backup"
    // folder beside the database, with the last extension replaced by .FBK: "/G/a.b.fdb" has the
    // folder "/G" and the base name "a.b", which gives "/G/backup/a.b.FBK".
    void registry_data() {
        QTest::addColumn<QString>("pathFileNameBdd"); // null: no Path key
        QTest::addColumn<QStringList>("nomBase");     // empty: no Settings key; null entry: no value
        QTest::addColumn<QString>("databaseField");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("backupField");

        QTest::newRow("no keys") << QString() << QStringList() << "" << QStringList() << "";
        QTest::newRow("key without the value") << "" << QStringList() << "" << QStringList() << "";
        QTest::newRow("local database gives its backup name")
            << "/home/u/Généalogie/Famille.fdb" << QStringList() << "/home/u/Généalogie/Famille.fdb"
            << QStringList() << "/home/u/Généalogie/backup/Famille.FBK";
        QTest::newRow("only the last extension is replaced")
            << "/G/a.b.fdb" << QStringList() << "/G/a.b.fdb" << QStringList() << "/G/backup/a.b.FBK";
        QTest::newRow("no extension")
            << "/G/base" << QStringList() << "/G/base" << QStringList() << "/G/backup/base.FBK";
        // A server address names a folder on another computer, so no local backup path can be
        // derived from it and the field stays empty.
        QTest::newRow("server database gives no backup name")
            << "serveur:/data/x.fdb" << QStringList() << "serveur:/data/x.fdb" << QStringList() << "";
        // The list holds "/b/un.fdb" at 0 and 2, an empty value at 1, no value at 3 and
        // "/b/deux.fdb" at 4. The gap at 3 must not end the reading: the entry at 4 still appears,
        // and the current database is not added to the list.
        QTest::newRow("history in index order, duplicates kept, empty values skipped")
            << "/b/actuelle.fdb" << QStringList{"/b/un.fdb", "", "/b/un.fdb", QString(), "/b/deux.fdb"}
            << "/b/actuelle.fdb" << QStringList{"/b/un.fdb", "/b/un.fdb", "/b/deux.fdb"}
            << "/b/backup/actuelle.FBK";
        // Eleven entries are written, NomBase0 to NomBase10, and ten are expected back. A history
        // without a current database leaves the database field empty and does not promote its
        // first entry.
        QTest::newRow("NomBase10 is never read")
            << QString() << QStringList{"/0.fdb", "/1.fdb", "/2.fdb", "/3.fdb", "/4.fdb", "/5.fdb",
                                        "/6.fdb", "/7.fdb", "/8.fdb", "/9.fdb", "/10.fdb"}
            << "" << QStringList{"/0.fdb", "/1.fdb", "/2.fdb", "/3.fdb", "/4.fdb",
                                 "/5.fdb", "/6.fdb", "/7.fdb", "/8.fdb", "/9.fdb"}
            << "";
    }
    void registry() {
        QFETCH(QString, pathFileNameBdd);
        QFETCH(QStringList, nomBase);
        QFETCH(QString, databaseField);
        QFETCH(QStringList, history);
        QFETCH(QString, backupField);

        // Written before the window is built: the fields are filled by the constructor, and the
        // window is not even shown here.
        m_home.writeRegistry(lignoramaKeys(pathFileNameBdd, nomBase));
        TFMain window;
        QCOMPARE(window.edNomBase->currentText(), databaseField);
        QCOMPARE(items(window.edNomBase), history);
        QCOMPARE(window.edNomSauv->fileName(), backupField);
    }

    // A number stored under the right name is treated as a missing value. The field stays empty
    // and does not show "1".
    void registryValueOfAnotherTypeIsNotRead() {
        m_home.writeRegistry(QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n"
                                            "\"PathFileNameBdd\"=dword:00000001\r\n"));
        TFMain window;
        QCOMPARE(window.edNomBase->currentText(), QString());
    }

    // Three kinds of database, each checked inside show() and again after the first paint, which
    // makes six rows. Both ways have to end with the same result and the same log.
    void showStepChecksTheDatabase_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("databaseOk");
        QTest::addColumn<QStringList>("log");

        QTest::addColumn<bool>("atStart");

        // At the program's start the window is up before the check, which follows at once.
        for (const bool atStart : {false, true}) {
            const char* when = atStart ? " at start" : "";
            QTest::addRow("database of this computer%s", when) << "local" << true << QStringList() << atStart;
            QTest::addRow("missing file%s", when)
                << "missing" << false << QStringList{u_restorestrings::rb_cannot_connect} << atStart;
            QTest::addRow("server address is never opened%s", when)
                << "server" << false << QStringList{u_restorestrings::rb_cannot_connect} << atStart;
        }
    }
    void showStepChecksTheDatabase() {
        QFETCH(QString, kind);
        QFETCH(bool, databaseOk);
        QFETCH(QStringList, log);
        QFETCH(bool, atStart);

        QTemporaryDir dir;
        QString name = dir.filePath(QStringLiteral("famille.fdb"));
        if (kind == QLatin1String("local"))
            QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        else if (kind == QLatin1String("server"))
            name = QStringLiteral("serveur:") + name;
        // The window takes its database from the stored field here, because init has removed the
        // registry. For the server row the prefix is put before a local path, which shows that the
        // form of the address alone decides that it is not opened.
        storeDatabaseField(name);

        MessageRecorder messages;
        TFMain window;
        // Text left from before. None of the expected logs contains it, so showing the window has
        // to empty the log before the check writes its own lines.
        window.MemoInfos->setPlainText(QStringLiteral("ancien journal"));
        if (atStart) {
            window.checkAfterFirstPaint();
            window.show();
            // These three lines run before control goes back to the event loop, so they see the
            // window shown but not yet checked: an empty log, no usable database and the busy
            // pointer already set.
            QCOMPARE(logLines(window), QStringList());
            QVERIFY(!window.databaseOk());
            QCOMPARE(ScreenCursor(), std::optional<Qt::CursorShape>(Qt::WaitCursor));
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The pointer goes back to normal when the check is over, so waiting for it is also
            // the wait for the result. Reading databaseOk() earlier would give the value from
            // before the check.
            QTRY_COMPARE(ScreenCursor(), std::optional<Qt::CursorShape>());
        } else {
            // Without checkAfterFirstPaint() the check is done by the time show() returns, so the
            // results below can be read without waiting.
            window.show();
        }
        QCOMPARE(window.databaseOk(), databaseOk);
        // This holds for the failing rows as well: a missing file or a server address does not
        // take the administrator rights away.
        QCOMPARE(window.adminRights(), true);
        QCOMPARE(logLines(window), log);
        window.hide();
        window.ibd_BASE->Close();
    }

    // With no database from Lignorama's keys or from an earlier run, the log says what to do.
    void firstRunExplainsItself_data() {
        QTest::addColumn<QString>("pathFileNameBdd"); // null: no Path key
        QTest::addColumn<QStringList>("nomBase");     // empty: no Settings key
        QTest::addColumn<QString>("storedField");     // null: nothing in the settings
        QTest::addColumn<bool>("explained");
        QTest::addColumn<bool>("atStart"); // as the program shows it: checked after the first paint

        QTest::newRow("nothing known") << QString() << QStringList() << QString() << true << false;
        QTest::newRow("nothing known, at start") << QString() << QStringList() << QString() << true << true;
        QTest::newRow("key without the value") << "" << QStringList() << QString() << true << false;
        // A field made of blanks counts as no database at all, so the user still gets the
        // explanation.
        QTest::newRow("blanks in the settings") << QString() << QStringList() << "  " << true << false;
        QTest::newRow("Lignorama's database")
            << "serveur:/data/x.fdb" << QStringList() << QString() << false << false;
        QTest::newRow("Lignorama's database, at start")
            << "serveur:/data/x.fdb" << QStringList() << QString() << false << true;
        // A history alone is enough to leave the hint out: the user has entries to choose from,
        // though the field itself is empty and the check fails.
        QTest::newRow("Lignorama's history only")
            << QString() << QStringList{"serveur:/data/x.fdb"} << QString() << false << false;
        QTest::newRow("database of an earlier run")
            << QString() << QStringList() << "serveur:/data/x.fdb" << false << false;
    }
    void firstRunExplainsItself() {
        QFETCH(QString, pathFileNameBdd);
        QFETCH(QStringList, nomBase);
        QFETCH(QString, storedField);
        QFETCH(bool, explained);
        QFETCH(bool, atStart);

        m_home.writeRegistry(lignoramaKeys(pathFileNameBdd, nomBase));
        // A null text leaves the settings untouched, while the blanks of one row are really
        // stored. The two cases would be mixed up by isEmpty() on trimmed text.
        if (!storedField.isNull())
            storeDatabaseField(storedField);
        MessageRecorder messages;
        TFMain window;
        if (atStart)
            window.checkAfterFirstPaint();
        window.show();
        // In the rows checked at start the log is still empty here and fills once the event loop
        // runs. In the others the condition already holds.
        QTRY_VERIFY(!logLines(window).isEmpty());
        QStringList expected{u_restorestrings::rb_cannot_connect};
        // The failure line comes first in each row, as none of these databases can be opened, and
        // the hint's lines follow it only when nothing is known.
        if (explained)
            expected += FirstRunHint().split(QLatin1Char('\n'));
        QCOMPARE(logLines(window), expected);
        // A first run is explained in the log alone; a message box here would stop the user before
        // the window can be used.
        QCOMPARE(messages.count(), 0);
        window.hide();
    }

    // Two or three lines that name the browse button, the file that stands in for the registry
    // here, and the backup file.
    void firstRunHintSaysWhatToDo() {
        const QStringList lines = FirstRunHint().split(QLatin1Char('\n'));
        // Short enough to be read at a glance in the log. The texts searched for below are what a
        // user needs to go on, so the wording around them can change freely.
        QVERIFY(lines.size() >= 2 && lines.size() <= 3);
        QVERIFY(FirstRunHint().contains(QStringLiteral("« Base de données »")));
        QVERIFY(FirstRunHint().contains(platform::registryFilePath()));
        QVERIFY(FirstRunHint().contains(QStringLiteral(".fbk")));
    }

    void selectingANewFileChecksIt() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("famille.fdb"));
        // The fixture returns an error text, and an empty one means success. Comparing it in this
        // way puts the reason in the test's output when the database cannot be made.
        QCOMPARE(fixtures::createLignoramaDatabase(existing), QString());
        const QString missing = dir.filePath(QStringLiteral("nouvelle.fdb"));

        storeDatabaseField(existing);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(window.databaseOk());

        // The dialog starts in the file's folder with the file preselected; the user types
        // a name that does not exist.
        QString startFolder;
        QStringList preselected;
        onNextFileDialog([&](QFileDialog* dialog) {
            startFolder = dialog->directory().absolutePath();
            preselected = dialog->selectedFiles();
            // The full path of a file that does not exist: the dialog has to accept it, the field
            // has to take it, and the check that follows has to fail.
            dialog->selectFile(missing);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.btnSelectBase->click();
        QCOMPARE(startFolder, dir.path());
        QCOMPARE(preselected, QStringList{existing});
        QCOMPARE(window.edNomBase->currentText(), missing);
        QVERIFY(!window.databaseOk());
        // The last line is compared, not the whole log, so lines written before the failure do not
        // matter.
        QCOMPARE(logLines(window).last(), u_restorestrings::rb_cannot_connect);

        // Back to the database that exists: checked and usable again.
        onNextFileDialog([&](QFileDialog* dialog) {
            // The window holds a failed check at this point. Choosing the first file again has to
            // replace that result, not merely the text of the field.
            dialog->selectFile(existing);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.btnSelectBase->click();
        QVERIFY(window.databaseOk());
        window.hide();
        window.ibd_BASE->Close();
    }

    // Where the selection dialog opens: in the folder the field names, else in the field's
    // folder part, else where the previous dialog was left.
    void selectionStartsWhereTheFieldPoints_data() {
        QTest::addColumn<QString>("field"); // relative to a new folder holding "sous/"
        QTest::addColumn<QString>("start"); // relative to that folder; null: where it was left
        // With the field at "<dir>/sous" the dialog opens in that folder itself. With
        // "<dir>/sous/nouvelle.fdb" the path is no folder, so its folder part is tried and gives
        // the same place. With "<dir>/absent/nouvelle.fdb" neither exists and the dialog stays
        // where it was.
        QTest::newRow("folder named by the field") << "sous"
                                                   << "sous";
        QTest::newRow("new file in an existing folder") << "sous/nouvelle.fdb"
                                                        << "sous";
        QTest::newRow("neither exists") << "absent/nouvelle.fdb" << QString();
    }
    void selectionStartsWhereTheFieldPoints() {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sous")));
        MessageRecorder messages;
        TFMain window;
        // A first selection, left without a choice, says where a dialog is left.
        onNextFileDialog([](QFileDialog* dialog) { dialog->reject(); });
        window.btnSelectBase->click();
        const QString leftIn = window.OpenDialog->directory().absolutePath();
        // A guard for the rows that expect "sous": if dialogs already opened there by themselves,
        // those rows would pass without the field having any effect.
        QVERIFY(leftIn != dir.filePath(QStringLiteral("sous")));
        // Setting the text does not run the check, so the only thing that changes between the two
        // dialogs is what the field says.
        window.edNomBase->setEditText(dir.filePath(field));
        QString startFolder;
        onNextFileDialog([&](QFileDialog* dialog) {
            startFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
        window.btnSelectBase->click();
        // A null start stands for the folder noted from the first dialog. The distinction is
        // needed because that folder depends on where the test runs and cannot be written in a
        // row.
        QCOMPARE(startFolder, start.isNull() ? leftIn : dir.filePath(start));
    }

    void cancelledSelectionChangesNothing() {
        MessageRecorder messages;
        TFMain window;
        window.edNomBase->setEditText(QStringLiteral("serveur:/data/x.fdb"));
        // A check would empty the log, so this text still being there shows that no check ran
        // after the dialog was rejected.
        window.MemoInfos->setPlainText(QStringLiteral("journal"));
        onNextFileDialog([](QFileDialog* dialog) { dialog->reject(); });
        window.btnSelectBase->click();
        QCOMPARE(window.edNomBase->currentText(), QStringLiteral("serveur:/data/x.fdb"));
        QCOMPARE(window.MemoInfos->toPlainText(), QStringLiteral("journal"));
    }

    // The check runs once an entry is chosen from the open list; passing over the entries of the
    // closed field (arrow keys, wheel) or typing only changes the text, as typing does.
    void onlyAChosenEntryIsChecked_data() {
        // Each way of changing the field has the text it must leave and the number of checks it
        // must cause. In all rows the text changes or is retyped; only the choice from the open
        // list costs a check.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("checks");

        QTest::newRow("entry chosen from the open list") << "list"
                                                         << "serveur:/data/b.fdb" << 1;
        QTest::newRow("down arrow over the closed field") << "down"
                                                          << "serveur:/data/b.fdb" << 0;
        QTest::newRow("up arrow over the closed field") << "up"
                                                        << "serveur:/data/a.fdb" << 0;
        QTest::newRow("wheel notch over the closed field") << "wheel"
                                                           << "serveur:/data/b.fdb" << 0;
        QTest::newRow("typing") << "typing"
                                << "serveur:/data/c.fdb" << 0;
    }
    void onlyAChosenEntryIsChecked() {
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(int, checks);

        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QComboBox* field = window.edNomBase;
        field->addItems({QStringLiteral("serveur:/data/a.fdb"), QStringLiteral("serveur:/data/b.fdb"),
                         QStringLiteral("serveur:/data/c.fdb")});
        // The up arrow needs an entry above it, so that row starts on b and ends on a. The other
        // rows start on a; the arrow, the wheel and the list then move one entry down to b.
        field->setCurrentIndex(way == QLatin1String("up") ? 1 : 0);
        field->setFocus();
        // Showing the window with an empty field has already logged a failed check. That line has
        // to go, or each count below would be one too high.
        window.MemoInfos->clear();

        if (way == QLatin1String("list")) {
            // The list has to be visible before it takes keys, and closed again before the result
            // is read. Down moves from a to b, and Return makes it a choice.
            field->showPopup();
            QTRY_VERIFY(field->view()->isVisible());
            QTest::keyClick(field->view(), Qt::Key_Down);
            QTest::keyClick(field->view(), Qt::Key_Return);
            QTRY_VERIFY(!field->view()->isVisible());
        } else if (way == QLatin1String("down")) {
            QTest::keyClick(field->lineEdit(), Qt::Key_Down);
        } else if (way == QLatin1String("up")) {
            QTest::keyClick(field->lineEdit(), Qt::Key_Up);
        } else if (way == QLatin1String("wheel")) {
            const QPointF inside(field->width() / 2.0, field->height() / 2.0);
            // An angle of -120, in eighths of a degree, is 15 degrees: one notch of a common
            // wheel, turned towards the user, which moves one entry down.
            QWheelEvent notch(inside, field->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &notch);
        } else {
            // The selected text is replaced by the typed one. The result is equal to an existing
            // entry, which shows that typing a known name is still not a choice.
            field->lineEdit()->selectAll();
            QTest::keyClicks(field->lineEdit(), QStringLiteral("serveur:/data/c.fdb"));
        }
        QCOMPARE(field->currentText(), text);
        // A server address is never opened and its check logs this line, so the line tells whether
        // a check ran, without a database or a network.
        QCOMPARE(logLines(window).count(u_restorestrings::rb_cannot_connect), checks);
        window.hide();
    }

    void informationWindow() {
        MessageRecorder messages;
        TFMain window;
        QTest::mouseClick(window.imInfos, Qt::LeftButton);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, u_restorestrings::rb_infos);
        QCOMPARE(messages.last().kind, MessageKind::Information);
        QCOMPARE(messages.last().buttons, buttons({OK}));
        QCOMPARE(messages.last().owner.data(), &window);
        QCOMPARE(messages.last().style, BoldText);

        // The text as the user reads it; the lines naming the tools carry this build's versions.
        const QStringList lines = messages.last().text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 10);
        const QStringList fixed{
            QStringLiteral(
                "Gardebase a été développé spécifiquement pour sauvegarder et restaurer des bases de "
                "données Lignorama."),
            QStringLiteral("Version minimale de Firebird pour la restauration: 2.5"),
            QString(),
            QStringLiteral(
                "Cet utilitaire vous permet de sauvegarder votre base de données dans un fichier "
                "externe de type \"backup\" et de la restaurer ou la recréer à partir de ce fichier "
                "ou d'une autre sauvegarde du même type (fichier d'extension .FBK ou .GBK) effectuée "
                "automatiquement lors d'une optimisation ou si la sauvegarde au démarrage a été "
                "activée."),
            QStringLiteral("La restauration d'une base à partir de son propre fichier de sauvegarde est "
                           "équivalente à une optimisation. En fin de restauration l'indicateur "
                           "d'optimisation de la base est également réinitialisé."),
            QStringLiteral(
                "ATTENTION: pour effectuer la restauration, ni Lignorama ni aucun autre logiciel ne "
                "doit être connecté à la base à restaurer. Cette opération remplace le fichier de "
                "la base."),
            QStringLiteral(
                "La sauvegarde/restauration d'une base distante avec un fichier de sauvegarde local "
                "nécessite l'installation de Gbak (utilitaire fourni et installé avec Firebird "
                "serveur).")};
        QCOMPARE(QStringList{lines.at(0)} + lines.mid(4), fixed);
        // The patterns pin the wording and leave the numbers open, so another compiler, Qt 6
        // release or client library does not break the test. Their order is the order of the
        // lines.
        const QList<QRegularExpression> tools{
            QRegularExpression(QStringLiteral("^Environnement de développement : Qt 6\\.\\d+\\.\\d+ \\(Qt "
                                              "Widgets\\), CMake\\.$")),
            QRegularExpression(QStringLiteral("^Compilateur : \\S.* \\d+(\\.\\d+)*\\.$")),
            QRegularExpression(QStringLiteral("^Accès aux bases : bibliothèque cliente Firebird \\(interface "
                                              "C\\+\\+ de fbclient\\), version \\d+\\.\\d+\\.$"))};
        for (int i = 0; i < tools.size(); ++i)
            QVERIFY2(tools.at(i).match(lines.at(i + 1)).hasMatch(), qPrintable(lines.at(i + 1)));
    }

    // The information icon is a button for the keyboard too: Tab reaches it, Space presses it.
    void informationByKeyboard() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Starts on the control just before the icon in the Tab order, so one Tab has to reach it;
        // the walk in textsHintsAndLook gives the same order.
        window.btnAdminSettings->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.btnAdminSettings, Qt::Key_Tab);
        QVERIFY(window.imInfos->hasFocus());
        QTest::keyClick(window.imInfos, Qt::Key_Space);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, u_restorestrings::rb_infos);
        window.hide();
    }

    void keyboardUse() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window opens on the database field, not on the header's button.
        QCOMPARE(focusedControl(), QStringLiteral("edNomBase"));

        // Alt and the underlined letter of a label go to its field.
        QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
        // The label's buddy is the whole backup field, which hands the focus to its inner line
        // edit, hence "edit" here and the field's own name for the database combo below.
        QCOMPARE(focusedControl(), QStringLiteral("edit"));
        QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
        QCOMPARE(focusedControl(), QStringLiteral("edNomBase"));
        window.hide();
    }

    // The log takes no typing, pasting or deleting, and can still be selected and copied.
    void logIsReadOnly() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString before = window.MemoInfos->toPlainText();
        // The log has to hold something, or the comparisons below would prove nothing about
        // deleting and copying. The failed check of the empty field and the first-run hint provide
        // it.
        QVERIFY(!before.isEmpty());
        window.MemoInfos->setFocus();
        // A known text on the clipboard makes a paste visible if the log took it. It also shows
        // that the copy further down really replaced the clipboard's content.
        QApplication::clipboard()->setText(QStringLiteral("colle"));
        QTest::keyClicks(window.MemoInfos, QStringLiteral("tape"));
        QTest::keyClick(window.MemoInfos, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(window.MemoInfos, Qt::Key_Backspace);
        QCOMPARE(window.MemoInfos->toPlainText(), before);
        QTest::keyClick(window.MemoInfos, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.MemoInfos, Qt::Key_C, Qt::ControlModifier);
        // Select all and copy give back the whole log, character for character, so the user can
        // still pass it on.
        QCOMPARE(QApplication::clipboard()->text(), before);
        window.hide();
    }

    // Alt and the underlined letter press the button (the operations refuse the empty fields).
    void buttonShortcuts_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("Restauration") << "btnRestore" << int(Qt::Key_R);
        QTest::newRow("Sauvegarde") << "btnSauve" << int(Qt::Key_S);
        QTest::newRow("Quitter") << "btnQuitter" << int(Qt::Key_Q);
    }
    void buttonShortcuts() {
        QFETCH(QString, button);
        QFETCH(int, key);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Emptied before the key press, so that the backup or restore behind the button refuses to
        // start and the test touches no file.
        window.edNomBase->setEditText(QString());
        window.edNomSauv->setFileName(QString());
        QSignalSpy pressed(window.findChild<QPushButton*>(button), &QPushButton::clicked);
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        // A button pressed by its Alt letter is animated and emits clicked only when the animation
        // ends, so the count is waited for. Exactly one click also shows that no other control
        // shares the letter.
        QTRY_COMPARE(pressed.count(), 1);
        window.hide();
    }

    // After an operation the keyboard user is back on the control that started it.
    void focusComesBackAfterTheOperation_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Sauvegarde") << "btnSauve";
        QTest::newRow("Restauration") << "btnRestore";
        QTest::newRow("database field") << "edNomBase";
    }
    void focusComesBackAfterTheOperation() {
        QFETCH(QString, control);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* starter = window.findChild<QWidget*>(control);
        starter->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusedControl(), control);
        {
            // The lock lasts for this block only. While it is held the starting control is
            // disabled and so cannot keep the focus; its destructor has to enable the control
            // before giving the focus back, since a disabled widget refuses it.
            OperationLock lock(window);
            QVERIFY(!starter->isEnabled());
            QVERIFY(focusedControl() != control);
        }
        QCOMPARE(focusedControl(), control);
        window.hide();
    }

    // What a screen reader announces for each control.
    void accessibleNames_data() {
        // A slash separates the steps from a composite field to one of its parts:
        // "edNomSauv/browse" is the child "browse" inside edNomSauv. An empty text means no step
        // at all.
        QTest::addColumn<QString>("control"); // empty: the window itself
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");

        QTest::newRow("window") << "" << int(QAccessible::Window)
                                << "Sauvegarde / Restauration bases de données Lignorama - version 1.0.0.0";
        QTest::newRow("information icon") << "imInfos" << int(QAccessible::Button) << "Informations";
        QTest::newRow("backup field")
            << "edNomSauv/edit" << int(QAccessible::EditableText) << "Fichier de sauvegarde";
        QTest::newRow("backup browse button")
            << "edNomSauv/browse" << int(QAccessible::Button) << "Choisir le fichier de sauvegarde";
        QTest::newRow("backup list button")
            << "btnSauvegardes" << int(QAccessible::Button) << "Sauvegardes de cette base";
        QTest::newRow("database browse button")
            << "btnSelectBase" << int(QAccessible::Button) << "Choisir le fichier de la base de données";
        QTest::newRow("administrator button") << "btnAdminSettings" << int(QAccessible::Button)
                                              << "Modifier les identifiants de l'administrateur";
        QTest::newRow("log") << "MemoInfos" << int(QAccessible::EditableText) << "Journal";
        QTest::newRow("backup button") << "btnSauve" << int(QAccessible::Button) << "Sauvegarde";
    }
    void accessibleNames() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);

        TFMain window;
        window.show();
        QObject* object = &window;
        // Each step searches below the result of the one before, so short names such as "edit" are
        // looked up within their own field. With empty parts skipped, the empty path leaves the
        // window as the object to examine.
        for (const QString& part : control.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            object = object->findChild<QWidget*>(part);
        QVERIFY(object);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        QVERIFY(face);
        // The role is stored as an int in the rows and converted here too, so that both sides of
        // the comparison have the same type.
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), name);
        window.hide();
    }

    void databaseFieldIsLabelled() {
        TFMain window;
        window.show();
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(window.edNomBase);
        QVERIFY(field);
        const auto labels = field->relations(QAccessible::Label);
        // Exactly one label: a second one would make a screen reader announce the field twice. The
        // relation comes from the label's buddy, which the window sets for its Alt letter.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), window.LabelBase);
        QCOMPARE(window.btnAdminSettings->toolTip(),
                 QStringLiteral("Modifier les identifiants de l'administrateur des bases"));
        window.hide();
    }

    // Both fields start at the same place, under each other.
    void fieldsLineUp() {
        TFMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The two widgets have different parents, so their own x values cannot be compared. Both
        // corners are converted to the window's coordinates, and the line edit is taken, not the
        // composite field around it, because it is the edge the user sees.
        QCOMPARE(window.edNomBase->mapTo(&window, QPoint(0, 0)).x(),
                 window.edNomSauv->lineEdit()->mapTo(&window, QPoint(0, 0)).x());
        window.hide();
    }

    // A dark desktop theme: the header and the buttons keep their light backgrounds and their
    // text stays dark on them; the log's marked lines stay readable on the dark log.
    void darkThemeKeepsTextReadable() {
        // The palette belongs to the whole application, so it has to be put back for the tests
        // that follow. The guard does this on each way out, including the early return of a failed
        // check.
        const QPalette before = QApplication::palette();
        // Dark grey for buttons and windows, with the light text roles and the darker field
        // background set below. A widget that changes only its background would show light text on
        // light here.
        QPalette dark(QColor(53, 53, 53), QColor(45, 45, 45));
        for (const auto role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
            dark.setColor(role, QColor(235, 235, 235));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        QApplication::setPalette(dark);
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        {
            // The inner block destroys the window before the guard restores the palette, so the
            // window lives under the dark theme from its construction to its end.
            TFMain window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Gives the verdict together with a sentence naming the widget, its two colours and
            // their contrast, so a failure says what was measured and not only that it failed.
            const auto readable = [](QWidget* widget) {
                const ShownColours shown = shownColours(widget);
                const double ratio = readablecolour::contrast(shown.text, shown.background);
                return std::make_pair(
                    ratio >= readablecolour::MinimumContrast,
                    QStringLiteral("%1: %2 on %3, contrast %4")
                        .arg(widget->objectName(), shown.text.name(), shown.background.name())
                        .arg(ratio));
            };
            // A text edit paints its text on its viewport, so the colours are read there and not
            // from the frame around it.
            const auto header = readable(window.MemoEntete->viewport());
            QVERIFY2(header.first, qPrintable(header.second));
            for (QPushButton* button : {window.btnRestore, window.btnSauve, window.btnQuitter}) {
                button->setIcon(QIcon()); // the caption alone is measured
                const auto shown = readable(button);
                QVERIFY2(shown.first, qPrintable(shown.second));
            }
            // One line with each mark, an error and a success, as the two may be coloured
            // differently and both have to be readable on the dark background.
            window.AppendLog(QStringLiteral("✖ Erreur : la base est ouverte par un autre programme."));
            window.AppendLog(QStringLiteral("✔ Fichier : /tmp/x.fbk"));
            int marked = 0;
            const QColor logBackground = window.MemoInfos->palette().color(QPalette::Base);
            for (QTextBlock block = window.MemoInfos->document()->firstBlock(); block.isValid();
                 block = block.next()) {
                // Only the marked lines have colours of their own; the others take the theme's.
                if (block.layout()->formats().isEmpty())
                    continue;
                // The first format's text colour stands for the line. The log's background is
                // taken from the theme's Base colour, 30, 30, 30 here, so the marked colours have
                // to adapt to it.
                const QColor text = block.layout()->formats().value(0).format.foreground().color();
                QVERIFY2(readablecolour::contrast(text, logBackground) >= readablecolour::MinimumContrast,
                         qPrintable(block.text()));
                ++marked;
            }
            // Makes sure the loop really measured the two marked lines: with no format found, it
            // would pass without a single contrast checked. It also shows that the lines logged at
            // the opening stay unmarked.
            QCOMPARE(marked, 2);
            window.hide();
        }
    }

    void quitClosesTheWindow() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        // The click closes the window before it returns, with no question and no operation to wait
        // for.
        window.btnQuitter->click();
        QVERIFY(!window.isVisible());
    }

    void attachmentPathIsTheFieldWithoutBlanks() {
        TFMain window;
        // Blanks before the path, and a space and a tab after it: both ends are trimmed, and tabs
        // count as blanks. The field's own text is not compared here, only the name handed to the
        // database.
        window.edNomBase->setEditText(QStringLiteral("  /home/u/Famille.fdb \t"));
        QCOMPARE(window.UIBRestoreGetDatabaseName(), QStringLiteral("/home/u/Famille.fdb"));
    }

    // Once checked, the database is free for every other program (Lignorama itself): the window
    // keeps only the outcome of the check.
    void checkedDatabaseIsLeftFree() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        storeDatabaseField(name);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(window.databaseOk());

        // Another process with the same in-process engine and lock folder.
        const QString output =
            fixtures::runIsql(name, QStringLiteral("select VER_VERSION from T_VERSION_BASE;\n"));
        QVERIFY2(output.contains(QStringLiteral("2024")), qPrintable(output));
        window.hide();
    }

    // A file of this computer is opened in-process: a file that is not a usable database is
    // explained at once, with no login window first.
    void unusableLocalFileExplainedWithoutLogin_data() {
        QTest::addColumn<QString>("kind");

        QTest::newRow("old database without the version table") << "old";
        QTest::newRow("damaged file") << "damaged";
    }
    void unusableLocalFileExplainedWithoutLogin() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("famille.fdb"));
        QString expected;
        if (kind == QLatin1String("old")) {
            // The second argument leaves the version table out: the file is a valid database that
            // opens, and it is the reading of its version that fails.
            QCOMPARE(fixtures::createLignoramaDatabase(name, false), QString());
            expected =
                QStringLiteral("Base trop ancienne ou corrompue.\r\n\r\nMessage reçu de Firebird : \r\n");
        } else {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 8192 bytes of one letter carry no database header, so the engine refuses the file on
            // attaching.
            file.write(QByteArray(8192, 'x'));
            file.close();
            // The engine's own words, as a direct attachment gets them.
            try {
                // The engine's wording changes with its version, so the expected text is obtained
                // by the same kind of attachment and not written here.
                TIBDatabase probe;
                probe.setDatabaseName(name);
                probe.Open();
            } catch (const EIBInterBaseError& error) {
                expected = error.Message();
            }
            // If the probe opened the file after all, the text would be empty, and startsWith
            // below accepts an empty text for whatever message was shown.
            QVERIFY(!expected.isEmpty());
        }
        storeDatabaseField(name);
        int logins = 0;
        // The handler is global to the program. The replacement counts its calls and refuses the
        // login, so an unexpected request shows as a wrong count and does not leave the test
        // waiting for a user.
        const auto previousLogin = openandcheck::LoginDialogHandler;
        openandcheck::LoginDialogHandler = [&logins](const QString&, QString&, QString&, QString&, QWidget*) {
            ++logins;
            return false;
        };
        MessageRecorder messages;
        TFMain window;
        window.show();
        // The check has run inside show(), so the handler can be put back now. Doing it before the
        // comparisons matters, because a failed one leaves the function at once.
        openandcheck::LoginDialogHandler = previousLogin;

        QCOMPARE(logins, 0);
        // One message explains the file; the log then gets the usual failure line and nothing
        // else.
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.last().text.startsWith(expected), qPrintable(messages.last().text));
        QVERIFY(!window.databaseOk());
        QCOMPARE(logLines(window), QStringList{u_restorestrings::rb_cannot_connect});
        window.hide();
    }

    // The busy pointer stays over the window for the whole backup of a local database; what asks
    // or tells the user something shows the normal pointer.
    void localBackupKeepsTheBusyPointer_data() {
        QTest::addColumn<bool>("folderCanBeMade");

        QTest::newRow("backup made") << true;
        QTest::newRow("backup folder cannot be made") << false;
    }
    void localBackupKeepsTheBusyPointer() {
        QFETCH(bool, folderCanBeMade);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        // An ordinary file named "fichier". The failing row asks for a folder below it, which the
        // system cannot create, whatever rights the test runs with.
        QFile blocker(dir.filePath(QStringLiteral("fichier")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString backup = folderCanBeMade ? dir.filePath(QStringLiteral("sauvegardes/famille.fbk"))
                                               : dir.filePath(QStringLiteral("fichier/sous/famille.fbk"));
        storeDatabaseField(name);
        MessageRecorder messages;
        ToolkitBoxAnswerer boxes;
        TFMain window;
        window.show();
        window.cbVerifierSauvegarde->setChecked(false); // the log holds the backup's lines only
        window.edNomSauv->setFileName(backup);

        // Stays empty as long as no service window was seen, which tells "never shown" from "shown
        // with the normal pointer".
        std::optional<Qt::CursorShape> duringService;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&duringService] {
            // The click below blocks until the backup is over, so the pointer has to be read from
            // a timer that fires while the service window is up. The first sighting is kept, and
            // the absence of an override counts as the arrow.
            if (!duringService && shownServiceWindow()) {
                const QCursor* pointer = QGuiApplication::overrideCursor();
                duringService = pointer ? pointer->shape() : Qt::ArrowCursor;
            }
        });
        watch.start(5);
        // Drops what the opening of the window recorded, so the counts below cover the backup
        // alone. The answer is queued afterwards, for the confirmation that comes first.
        messages.clear();
        messages.answer(DialogResult::Yes);
        window.btnSauve->click();
        watch.stop();

        // Each message recorded the pointer at the moment it was shown. The window has to lift the
        // busy pointer for each of them and, when the backup goes on, set it again.
        for (const MessageRecorder::Message& message : messages.messages())
            QCOMPARE(message.pointer, Qt::ArrowCursor);
        if (folderCanBeMade) {
            QCOMPARE(messages.count(), 1); // the confirmation
            QCOMPARE(duringService, std::optional<Qt::CursorShape>(Qt::WaitCursor));
            QCOMPARE(logLines(window), QStringList{QString::fromUtf8(backuplog::SaveEnded)});
        } else {
            QCOMPARE(messages.count(), 2); // the confirmation, then the folder's error
            // The error comes before the service is started, so no service window may have
            // appeared.
            QVERIFY(!duringService);
        }
        // Override pointers are stacked in Qt, so each one set needs its own restore. One left
        // over, on the success path or on the error path, would keep the whole program
        // busy-looking.
        QVERIFY(!QGuiApplication::overrideCursor());
        window.hide();
    }

    // The local database support's own message, shown in the middle of a restore (the service's
    // error), shows the normal pointer too.
    void restoreMessageShowsTheNormalPointer() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        QFile notABackup(backup);
        QVERIFY(notABackup.open(QIODevice::WriteOnly));
        // The backup file exists but holds no backup, so the restore passes the window's own
        // checks and fails only in the service.
        notABackup.write(QByteArray(4096, 'x'));
        notABackup.close();
        storeDatabaseField(name);
        MessageRecorder messages;
        TFMain window;
        window.show();
        // A precondition: the restore below follows the result of this check, made on famille.fdb,
        // although another name is then typed.
        QVERIFY(window.databaseOk() && window.adminRights());
        // A new name typed without choosing it: the restore goes the way of the last check.
        window.edNomBase->setEditText(dir.filePath(QStringLiteral("copie.fdb")));
        window.edNomSauv->setFileName(backup);

        messages.clear();
        window.btnRestore->click();

        // The second message belongs to the service and not to the window, which is why its
        // pointer is checked apart from the window's own messages.
        QCOMPARE(messages.count(), 2); // the window's confirmation, then the service's error
        QCOMPARE(messages.last().kind, MessageKind::Error);
        QCOMPARE(messages.last().pointer, Qt::ArrowCursor);
        // A restore that failed must not leave an empty or partial database under the new name.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copie.fdb"))));
        QVERIFY(!QGuiApplication::overrideCursor());
        window.hide();
    }

    // Firebird drops blanks around a file name by itself, not other control characters: kept,
    // they would make the attachment create and back up another, new database.
    void backupOfANameWithControlCharactersAround_data() {
        // The rows put characters around a valid path. In the second one both kinds occur: a blank
        // in front, which Firebird would drop by itself, and a control character behind, which it
        // would keep.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        QTest::newRow("unit separator after") << ""
                                              << "\x1f";
        QTest::newRow("blank before, start of heading after") << " "
                                                              << "\x01";
    }
    void backupOfANameWithControlCharactersAround() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        storeDatabaseField(name);
        MessageRecorder messages;
        ToolkitBoxAnswerer boxes;
        TFMain window;
        window.show();
        window.cbVerifierSauvegarde->setChecked(false); // the log holds the backup's lines only
        window.edNomBase->setEditText(before + name + after);
        // Shows that the field keeps the control characters. If the combo box had dropped them,
        // the backup would succeed without testing how the name is cleaned.
        QCOMPARE(window.edNomBase->currentText(), before + name + after);
        window.edNomSauv->setFileName(backup);
        messages.clear();
        messages.answer(DialogResult::Yes);
        window.btnSauve->click();

        QCOMPARE(logLines(window), QStringList{QString::fromUtf8(backuplog::SaveEnded)});
        // Exactly three files: the database, its backup and the .json file written beside the
        // backup. A database created under the name with the control character would be a fourth.
        // Hidden and system entries are listed too, so that an oddly named file cannot be missed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("famille.fbk"), QStringLiteral("famille.fbk.json"),
                              QStringLiteral("famille.fdb")}));
        window.hide();
    }

private:
    // Held by reference, so the home has to outlive the test object. init uses it to remove the
    // registry, and the registry tests use it to write their own.
    IsolatedHome& m_home;
};

GB_APP_TEST_MAIN(TestTFMain)
#include "test_tfmain.moc"
