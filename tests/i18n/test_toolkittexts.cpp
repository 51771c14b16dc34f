// Every text Qt shows in the windows and dialogs of the program must come from
// the French catalogue. Each window below is opened and worked through while a
// recording translator notes what Qt asks for; each of those texts must then
// have a French translation in the catalogue.
//
// To cover another window, add one line to `windowsToOpen()`.

#include "app/i18n/embeddedtexts.h"
#include "app/i18n/lclcatalogue.h"
#include "app/i18n/poreader.h"
#include "app/i18n/potranslator.h"
#include "app/i18n/translateunit.h"
#include "tests/i18n/recordingtranslator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// While alive, closes every popup menu and dismisses every modal window that
// opens (a message box by its escape button, "No" for a question), after
// painting it so that it asks for all its texts.
class PopupCloser {
public:
    // The timer can only fire while an event loop runs, so a PopupCloser is created before the
    // call that may block. A menu or dialog run by exec() spins its own loop, the timer fires
    // inside it, and closing the window lets the blocked call return.
    PopupCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            // Popups come first: a menu opened over a modal dialog has to go before the dialog
            // under it. The file dialogs of these tests are opened with show(), not as modal
            // windows, so they are not dismissed here themselves.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->grab();
                popup->close();
            } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Some texts are only requested during layout or painting. grab() renders the
                // whole widget to a pixmap, which forces those requests before the window goes
                // away.
                dialog->grab();
                auto* box = qobject_cast<QMessageBox*>(dialog);
                // Neither way out confirms what the box asks, so a question about deleting or
                // overwriting leaves the sample files in place. reject() also serves dialogs that
                // are not message boxes.
                if (box && box->escapeButton())
                    box->escapeButton()->click();
                else
                    dialog->reject();
            }
        });
        // The timer repeats, so windows that open one after another are each handled on a later
        // tick. The waits of 50 and 100 ms elsewhere leave room for at least two ticks of 20 ms.
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// A failed QVERIFY in a helper only returns from that helper. The caller goes on, which is why
// everyTextHasAFrenchTranslation looks at currentTestFailed() afterwards.
void showAndPaint(QWidget& widget) {
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.grab();
}

// The position is in the widget's own coordinates; the event carries it in global ones too. If the
// widget runs its menu with exec(), sendEvent() does not return until the closer has closed it, so
// the closer has to exist first.
void openContextMenu(QWidget* widget, QPoint position) {
    PopupCloser closer;
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, widget->mapToGlobal(position));
    QApplication::sendEvent(widget, &event);
}

// Takes ownership of the menu, since createStandardContextMenu() leaves deletion to its caller.
// exec() blocks until the closer closes the menu, and the menu is destroyed after that.
void openStandardMenu(std::unique_ptr<QMenu> menu) {
    PopupCloser closer;
    menu->exec(QPoint(10, 10));
}

// A folder such as the program browses: a database, backups, a sub-folder, a
// read-only backup.
struct SampleFolder {
    QTemporaryDir dir;
    SampleFolder() {
        // One folder and the four files below make the five entries that waitUntilListed() counts.
        // Removing one here means lowering that number too.
        QDir(dir.path()).mkdir(QStringLiteral("Archives"));
        // resize() gives a file its length without writing contents. A file that cannot be created
        // goes unreported here, but waitUntilListed() then fails for want of a fifth row.
        const auto write = [this](const QString& name, qint64 size) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.resize(size);
        };
        // The lengths fall in different units, so the size column has to name several of them:
        // 3145728 bytes is 3 mega-units, 2048 is 2 kilo-units, while 800 and 10 stay in bytes.
        write(QStringLiteral("Famille.fdb"), 3 * 1024 * 1024);
        write(QStringLiteral("Famille.fbk"), 800);
        write(QStringLiteral("Ancienne.fbk"), 2048);
        write(QStringLiteral("Protégée.fbk"), 10);
        // Without write permission, deleting this file from the dialog leads to the question about
        // a protected file instead of the plain confirmation.
        QFile::setPermissions(dir.filePath(QStringLiteral("Protégée.fbk")), QFile::ReadOwner);
    }
    // This body runs before the destructor of `dir` removes the folder. Write permission is given
    // back first because some platforms, Windows among them, refuse to delete a read-only file.
    ~SampleFolder() {
        QFile::setPermissions(dir.filePath(QStringLiteral("Protégée.fbk")),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
};

// The model fills its rows asynchronously, so an index asked for right after show() may not be
// there yet. QTRY_VERIFY keeps processing events and tries again until the five sample entries
// have arrived or its time limit is reached.
void waitUntilListed(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    QVERIFY(model);
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    QTRY_VERIFY(model->rowCount(folder) >= 5);
    QTest::qWait(200); // the file types and sizes arrive from the gatherer thread
}

// The file list's own menu, on the given file, and the actions it enables.
void openFileListMenuOn(QFileDialog& dialog, const QString& filePath) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    // The index taken from the file model below is handed straight to the view. That is only valid
    // while the view shows this very model; with a proxy between them the index would belong to
    // the wrong model.
    QVERIFY(view && model && view->model() == model);
    const QModelIndex file = model->index(filePath);
    QVERIFY(file.isValid());
    // The menu and the delete action work on the selection, so the file becomes the current and
    // only selected row before the menu is asked for.
    view->selectionModel()->setCurrentIndex(file,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    PopupCloser closer;
    // Emitting the signal runs the dialog's own handler without a mouse event. The handler may
    // block in the menu's loop, hence the closer above.
    emit view->customContextMenuRequested(view->visualRect(file).center());
}

// trigger() does nothing on a disabled action. For the delete action, openFileListMenuOn() is
// therefore called first, so that the right file is selected and the action's state is up to date.
void triggerAction(QFileDialog& dialog, const char* objectName) {
    auto* action = dialog.findChild<QAction*>(QLatin1String(objectName));
    QVERIFY(action);
    PopupCloser closer;
    action->trigger();
    // Gives the closer time for a window that opens only after trigger() has returned.
    QTest::qWait(50);
}

// Finds the button by its role, not its label, so the search works in whatever language the dialog
// speaks. It stops at the first match, since one click is enough to accept.
void pressAcceptButton(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            PopupCloser closer;
            button->click();
            QTest::qWait(50);
            return;
        }
    QFAIL("the file dialog has no accept button");
}

void workThroughFileDialog(QFileDialog& dialog, const SampleFolder& folder) {
    // This comes before any look-up of child widgets. A native dialog would neither have Qt's
    // named children nor ask Qt for its texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(folder.dir.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(900, 560);
    showAndPaint(dialog);
    waitUntilListed(dialog);
    // showAndPaint() may have painted an empty list; this second pass paints the rows that have
    // arrived since.
    dialog.grab();

    // The menus of the file list, of the column headers and of the places.
    openFileListMenuOn(dialog, folder.dir.filePath(QStringLiteral("Protégée.fbk")));
    triggerAction(dialog, "qt_delete_action"); // write protected: answered No
    // Ancienne.fbk has to survive this step, because the refused rename at the end needs a valid
    // index for it.
    openFileListMenuOn(dialog, folder.dir.filePath(QStringLiteral("Ancienne.fbk")));
    triggerAction(dialog, "qt_delete_action"); // confirmation: answered No
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    openContextMenu(view->header(), QPoint(20, 5));
    auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    QVERIFY(sidebar);
    {
        PopupCloser closer;
        emit sidebar->customContextMenuRequested(sidebar->visualRect(sidebar->model()->index(0, 0)).center());
    }
    auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    QVERIFY(lookIn);
    {
        // showPopup() returns at once, so it is the wait that runs the event loop and lets the
        // closer paint and close the list.
        PopupCloser closer;
        lookIn->showPopup();
        QTest::qWait(100);
    }

    // A new folder, the list view, a folder typed as the file name.
    triggerAction(dialog, "qt_new_folder_action");
    dialog.setViewMode(QFileDialog::List);
    dialog.grab();
    dialog.setViewMode(QFileDialog::Detail);
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(fileName);
    // "Archives" is the sub-folder made by SampleFolder, so the typed name stands for an existing
    // folder and the dialog adapts to that before it is painted again.
    fileName->setText(QStringLiteral("Archives"));
    QTest::qWait(50);
    dialog.grab();
    openStandardMenu(std::unique_ptr<QMenu>(fileName->createStandardContextMenu()));

    // A name the file system refuses.
    auto* model = dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    {
        // A slash cannot be part of a file name, so the rename fails. The closer is there for the
        // message the model then shows, which would otherwise block setData().
        PopupCloser closer;
        model->setData(model->index(folder.dir.filePath(QStringLiteral("Ancienne.fbk"))),
                       QStringLiteral("mauvais/nom"));
    }
}

// The folder is declared before the dialog, so the dialog is destroyed first and no longer watches
// the files when they are removed. The first filter is the active one and matches all four sample
// files (one .fdb, three .fbk); a narrower one would keep waitUntilListed() from reaching five
// rows.
void openFileDialogForOpening() {
    SampleFolder folder;
    QFileDialog dialog(nullptr, QStringLiteral("Choisir une base"), folder.dir.path(),
                       QStringLiteral("Bases et sauvegardes (*.fdb *.gdb *.fbk *.gbk);;Bases (*.fdb *.gdb)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    workThroughFileDialog(dialog, folder);
}

// No title and no filter are given, so Qt has to supply its own texts for both.
void openFileDialogForSaving() {
    SampleFolder folder;
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    workThroughFileDialog(dialog, folder);

    // A file that already exists.
    dialog.selectFile(folder.dir.filePath(QStringLiteral("Famille.fbk")));
    // Accepting the name of an existing file brings up the question about replacing it. The closer
    // declines, so the dialog does not finish.
    pressAcceptButton(dialog);
}

void openMessageBox() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Gardebase"), QStringLiteral("Texte"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No |
                        QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Close);
    // Detailed text adds a button with the action role. Its label changes when it is clicked, so
    // the box is painted once before the click and once after it.
    box.setDetailedText(QStringLiteral("Détails"));
    showAndPaint(box);
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click(); // shows the details
    box.grab();
}

// The flags name each standard button of QDialogButtonBox. recorderSeesTheToolkitTexts() relies on
// Cancel being among them.
void openButtonBox() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Save | QDialogButtonBox::Open |
                         QDialogButtonBox::Close | QDialogButtonBox::Apply | QDialogButtonBox::Help |
                         QDialogButtonBox::Retry | QDialogButtonBox::Abort | QDialogButtonBox::Ignore |
                         QDialogButtonBox::Discard | QDialogButtonBox::Reset |
                         QDialogButtonBox::RestoreDefaults | QDialogButtonBox::SaveAll |
                         QDialogButtonBox::YesToAll | QDialogButtonBox::NoToAll);
    showAndPaint(box);
}

// The menu's entries depend on the state of the field, so it is opened three times. The states add
// up: the last menu belongs to a field that is both a password and read-only.
void openLineEditMenus() {
    QLineEdit edit(QStringLiteral("C:\\Bases\\Famille.fdb"));
    showAndPaint(edit);
    edit.selectAll();
    openContextMenu(&edit, QPoint(5, 5));
    edit.setEchoMode(QLineEdit::Password);
    openContextMenu(&edit, QPoint(5, 5));
    edit.setReadOnly(true);
    openContextMenu(&edit, QPoint(5, 5));
}

void openPlainTextMenus() {
    QPlainTextEdit memo(QStringLiteral("Sauvegarde terminée.\nune autre ligne"));
    showAndPaint(memo);
    memo.selectAll();
    openStandardMenu(std::unique_ptr<QMenu>(memo.createStandardContextMenu()));
    memo.setReadOnly(true);
    // In a scroll area the viewport receives the mouse and context menu events, so the event goes
    // there and not to the editor itself.
    openContextMenu(memo.viewport(), QPoint(5, 5));
}

void openComboBoxMenus() {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("/home/u/Famille.fdb"), QStringLiteral("serveur:/data/x.fdb")});
    showAndPaint(combo);
    // lineEdit() is null unless the combo box is editable, so setEditable(true) has to come first.
    openContextMenu(combo.lineEdit(), QPoint(5, 5));
    PopupCloser closer;
    combo.showPopup();
    QTest::qWait(100);
}

void openSpinBoxMenu() {
    QSpinBox spin;
    // 3 lies inside the default range of 0 to 99, so a step is possible in both directions.
    spin.setValue(3);
    showAndPaint(spin);
    openContextMenu(&spin, QPoint(5, 5));
}

void openScrollBarMenus() {
    // The menu names the ends of the bar differently for each orientation, so both are needed. The
    // point (8, 8) lies inside a bar of 16 by 200 as well as one of 200 by 16.
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        QScrollBar bar(orientation);
        bar.setRange(0, 100);
        bar.resize(orientation == Qt::Vertical ? QSize(16, 200) : QSize(200, 16));
        showAndPaint(bar);
        openContextMenu(&bar, QPoint(8, 8));
    }
}

struct WindowToOpen {
    const char* name;
    std::function<void()> open;
};

// The data function passes on only an index, and the test builds this list anew to find the
// window. The order must therefore be the same at each call.
QList<WindowToOpen> windowsToOpen() {
    return {
        {"file dialog for opening", openFileDialogForOpening},
        {"file dialog for saving", openFileDialogForSaving},
        {"message box", openMessageBox},
        {"button box", openButtonBox},
        {"line edit menus", openLineEditMenus},
        {"plain text menus", openPlainTextMenus},
        {"editable combo box menus", openComboBoxMenus},
        {"spin box menu", openSpinBoxMenu},
        {"scroll bar menus", openScrollBarMenus},
    };
}

// Gives one line per text, for example QFileSystemModel|All other platforms / "Type". Line breaks
// inside a text are written as \n so that the list of missing texts stays readable.
QString describe(const ToolkitText& text) {
    QString line = QString::fromUtf8(text.context);
    if (!text.disambiguation.isEmpty())
        line += QLatin1Char('|') + QString::fromUtf8(text.disambiguation);
    line += QStringLiteral(" / \"") + QString::fromUtf8(text.source) + QLatin1Char('"');
    if (text.plural)
        line += QStringLiteral(" (plural)");
    return line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

} // namespace

class TestToolkitTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        RegisterLclFrenchCatalogue();
        QVERIFY(TranslateUnitFromEmbeddedPO(QStringLiteral("lclstrconsts"), QStringLiteral("fr")));
        QByteArray text;
        QVERIFY(FindEmbeddedText(QStringLiteral("lclstrconsts.fr"), QStringLiteral("PO"), text));
        // This second copy of the catalogue is not installed. It is kept to be asked directly,
        // apart from the translators Qt consults.
        m_catalogue = std::make_unique<PoTranslator>(QStringLiteral("lclstrconsts"), ReadPoCatalogue(text));
        // Qt asks the translator installed last first: the recorder sees every
        // request before the catalogue answers it.
        QCoreApplication::installTranslator(&m_recorder);
    }

    // Guards the test below: if the recorder noted nothing, no text would be missing and each
    // window would pass. The first takeTexts() drops what was noted earlier.
    void recorderSeesTheToolkitTexts() {
        m_recorder.takeTexts();
        openButtonBox();
        const ToolkitText cancel{"QPlatformTheme", "Cancel", {}, false};
        QVERIFY(m_recorder.takeTexts().contains(cancel));
    }

    void everyTextHasAFrenchTranslation_data() {
        QTest::addColumn<int>("window");
        const QList<WindowToOpen> windows = windowsToOpen();
        for (int i = 0; i < windows.size(); ++i)
            QTest::newRow(windows.at(i).name) << i;
    }

    void everyTextHasAFrenchTranslation() {
        QFETCH(int, window);
        m_recorder.takeTexts();
        windowsToOpen().at(window).open();
        // A window that failed to open has asked for only part of its texts, so its list would
        // prove nothing.
        if (QTest::currentTestFailed())
            return;
        QStringList missing;
        for (const ToolkitText& text : m_recorder.takeTexts()) {
            // Asking the catalogue itself matters: QCoreApplication::translate() would hand back
            // the English text and hide the gap, while a translator returns a null string. A
            // plural text is asked for with 2, which takes the plural form in French; -1 means no
            // number.
            const QString french = m_catalogue->translate(
                text.context.constData(), text.source.constData(),
                text.disambiguation.isEmpty() ? nullptr : text.disambiguation.constData(),
                text.plural ? 2 : -1);
            if (french.isNull())
                missing.append(describe(text));
        }
        // The list is inserted last on purpose. Its texts may contain %1 themselves, and a later
        // arg() would replace that.
        if (!missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 text(s) without a French translation:\n  %2")
                                 .arg(missing.size())
                                 .arg(missing.join(QStringLiteral("\n  ")))));
    }

    // The file dialog builds the shortcuts of its navigation buttons from
    // translated texts ("Alt+Left"): they must still work in French.
    void fileDialogShortcutsStillWork_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("back") << QStringLiteral("backButton") << QKeySequence(Qt::ALT | Qt::Key_Left);
        QTest::newRow("forward") << QStringLiteral("forwardButton") << QKeySequence(Qt::ALT | Qt::Key_Right);
        QTest::newRow("parent") << QStringLiteral("toParentButton") << QKeySequence(Qt::ALT | Qt::Key_Up);
    }

    // The shortcut is parsed from the translated text when the dialog is built, so a wording that
    // QKeySequence cannot read would give another shortcut or none. The expected values are built
    // from key codes and do not depend on the language.
    void fileDialogShortcutsStillWork() {
        QFETCH(QString, button);
        QFETCH(QKeySequence, shortcut);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* toolButton = dialog.findChild<QAbstractButton*>(button);
        QVERIFY(toolButton);
        QCOMPARE(toolButton->shortcut(), shortcut);
    }

private:
    RecordingTranslator m_recorder;
    std::unique_ptr<PoTranslator> m_catalogue;
};

QTEST_MAIN(TestToolkitTexts)
#include "test_toolkittexts.moc"
