#include "app/clickablepicture.h"
#include "app/filenameedit.h"
#include "app/picture.h"
#include "app/tfmain.h"
#include "dbaccess/openandcheck.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "resources/u_restorestrings.h"
#include "settings/usersettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/fbfixtures.h"
#include "tests/support/messagerecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <optional>

namespace {

// Runs action once the event loop is back, on the dialog that is then modal.
void onNextFileDialog(std::function<void(QFileDialog*)> action) {
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            onNextFileDialog(action);
            return;
        }
        action(dialog);
    });
}

QString lignoramaKeys(const QString& pathFileNameBdd, const QStringList& nomBase) {
    QString text;
    if (!pathFileNameBdd.isNull()) {
        text += QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n");
        if (!pathFileNameBdd.isEmpty())
            text += QStringLiteral("\"PathFileNameBdd\"=\"%1\"\r\n").arg(pathFileNameBdd);
        text += QStringLiteral("\r\n");
    }
    if (!nomBase.isEmpty()) {
        text += QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Settings]\r\n");
        for (int i = 0; i < nomBase.size(); ++i) {
            if (!nomBase.at(i).isNull())
                text += QStringLiteral("\"NomBase%1\"=\"%2\"\r\n").arg(i).arg(nomBase.at(i));
        }
    }
    return text;
}

// The database field as a previous run left it in the settings file: the show step restores
// it before it checks the database.
void storeDatabaseField(const QString& name) {
    OpenUserSettings();
    WriteSettingString(QStringLiteral("FMain"), QStringLiteral("edNomBase.Text"), name);
    WriteSettingInteger(QStringLiteral("FMain"), QStringLiteral("edNomBase.ItemIndex"), -1);
}

QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

QStringList logLines(const TFMain& window) {
    const QString text = window.MemoInfos->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

class TestTFMain : public QObject {
    Q_OBJECT

public:
    explicit TestTFMain(IsolatedHome& home) : m_home(home) {}

private slots:
    void init() {
        m_home.removeRegistry();
        IsolatedHome::forgetSettings();
    }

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
        QTest::newRow("LabelBase") << "LabelBase"
                                   << "QLabel" << 131 << -1 << true;
        QTest::newRow("edNomBase") << "edNomBase"
                                   << "QComboBox" << -1 << -1 << false;
        QTest::newRow("btnSelectBase") << "btnSelectBase"
                                       << "QToolButton" << 23 << -1 << false;
        QTest::newRow("Panel2") << "Panel2"
                                << "QWidget" << -1 << 26 << false;
        QTest::newRow("Label1") << "Label1"
                                << "QLabel" << 167 << -1 << true;
        QTest::newRow("edNomSauv") << "edNomSauv"
                                   << "TFileNameEdit" << -1 << -1 << false;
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
        QTest::newRow("OpenDialog") << "OpenDialog"
                                    << "QFileDialog" << -1 << -1 << false;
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
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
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
        QCOMPARE(window.size(), QSize(650, 488));
        QCOMPARE(window.minimumWidth(), 500);
        QCOMPARE(window.maximumWidth(), 650);
        QCOMPARE(window.font().families().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(window.font().pixelSize(), 13);

        QCOMPARE(window.MemoEntete->toPlainText().split(QLatin1Char('\n')),
                 (QStringList{
                     QStringLiteral("Cet utilitaire vous permet de sauvegarder votre base de données dans un "
                                    "fichier externe de type \"backup\" et de la restaurer ou la recréer à "
                                    "partir de ce fichier ou d'une autre sauvegarde du même type (fichier "
                                    "d'extension .FBK ou .GBK) effectuée "),
                     QStringLiteral("automatiquement lors d'une optimisation ou si la sauvegarde au "
                                    "démarrage a été activée.")}));
        QVERIFY(window.MemoEntete->isReadOnly());
        QCOMPARE(window.PanInfos->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(window.IATitle1->toolTip(), QStringLiteral("tiatitle"));
        QCOMPARE(window.imInfos->toolTip(), QStringLiteral("Informations"));
        QCOMPARE(window.LabelBase->text(), QStringLiteral("Base de données:"));
        QCOMPARE(window.Label1->text(), QStringLiteral("Fichier de sauvegarde:"));
        QCOMPARE(window.cbFichierLocal->text(), QStringLiteral("Fichier local"));
        QVERIFY(window.cbFichierLocal->isChecked());
        QCOMPARE(window.cbFichierLocal->toolTip().split(QLatin1Char('\n')).size(), 5);
        QVERIFY(window.cbFichierLocal->toolTip().startsWith(QStringLiteral(
            "Si la base est locale, le fichier de sauvegarde doit avoir une adresse locale.\n")));
        QVERIFY(window.cbFichierLocal->toolTip().endsWith(QStringLiteral("soit installé\nsur ce poste.")));
        QCOMPARE(window.edNomBase->maxVisibleItems(), 10);
        QVERIFY(window.edNomBase->isEditable());
        QCOMPARE(window.edNomSauv->browseButton()->minimumWidth(), 23);

        const QList<QPushButton*> row{window.btnRestore, window.btnSauve, window.btnQuitter};
        const QStringList captions{QStringLiteral("Restauration"), QStringLiteral("Sauvegarde"),
                                   QStringLiteral("Quitter")};
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(row.at(i)->text(), captions.at(i));
            QCOMPARE(row.at(i)->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(row.at(i)->isFlat());
            QVERIFY(row.at(i)->styleSheet().contains(QColor(243, 232, 197).name()));
        }
        // Right-aligned, in this order from left to right.
        window.show();
        QVERIFY(window.btnRestore->x() < window.btnSauve->x());
        QVERIFY(window.btnSauve->x() < window.btnQuitter->x());
        QVERIFY(window.btnQuitter->geometry().right() > window.Panel5->width() - 10);

        // Keyboard users and screen readers find each field by its label.
        QCOMPARE(window.LabelBase->buddy(), window.edNomBase);
        QCOMPARE(window.Label1->buddy(), window.edNomSauv);
        QCOMPARE(window.edNomSauv->focusProxy(), window.edNomSauv->lineEdit());

        // Tab goes from field to field, top to bottom.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.edNomBase->setFocus();
        QStringList order;
        for (int i = 0; i < 7; ++i) {
            QWidget* focused = QApplication::focusWidget();
            while (focused && focused->objectName().isEmpty())
                focused = focused->parentWidget();
            order << (focused ? focused->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"edNomBase", "btnSelectBase", "edit", "cbFichierLocal", "MemoInfos",
                                     "btnRestore", "btnSauve"}));
        window.hide();
    }

    void fileDialogs() {
        TFMain window;
        QCOMPARE(window.OpenDialog->windowTitle(), QStringLiteral("Fichier de la base de données"));
        QCOMPARE(window.OpenDialog->nameFilters(),
                 (QStringList{QStringLiteral("Bases Firebird/Interbase (*.fdb,*.gdb) (*.fdb *.gdb)"),
                              QStringLiteral("Tous les fichiers (*.*) (*)")}));
        QCOMPARE(window.OpenDialog->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(window.OpenDialog->viewMode(), QFileDialog::Detail);
        QCOMPARE(window.OpenDialog->acceptMode(), QFileDialog::AcceptOpen);

        QString title;
        QStringList filters;
        QString selectedFilter;
        QString suffix;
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
        QCOMPARE(filters, (QStringList{QStringLiteral("Backup Firebird/Interbase(*.fbk,*.gbk) (*.fbk *.gbk)"),
                                       QStringLiteral("Tous les fichiers(*.*) (*)")}));
        QCOMPARE(selectedFilter, filters.first());
        QCOMPARE(suffix, QStringLiteral("fbk"));
        QVERIFY(!confirmsOverwrite);
        QCOMPARE(mode, QFileDialog::AcceptSave);
    }

    void saveDialogChoiceFillsTheField() {
        QTemporaryDir dir;
        TFMain window;
        onNextFileDialog([&](QFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(QStringLiteral("famille"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.edNomSauv->browse();
        QCOMPARE(window.edNomSauv->fileName(), dir.filePath(QStringLiteral("famille.fbk")));
    }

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
        QTest::newRow("server database gives no backup name")
            << "serveur:/data/x.fdb" << QStringList() << "serveur:/data/x.fdb" << QStringList() << "";
        QTest::newRow("history in index order, duplicates kept, empty values skipped")
            << "/b/actuelle.fdb" << QStringList{"/b/un.fdb", "", "/b/un.fdb", QString(), "/b/deux.fdb"}
            << "/b/actuelle.fdb" << QStringList{"/b/un.fdb", "/b/un.fdb", "/b/deux.fdb"}
            << "/b/backup/actuelle.FBK";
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

        m_home.writeRegistry(lignoramaKeys(pathFileNameBdd, nomBase));
        TFMain window;
        QCOMPARE(window.edNomBase->currentText(), databaseField);
        QCOMPARE(items(window.edNomBase), history);
        QCOMPARE(window.edNomSauv->fileName(), backupField);
    }

    void registryValueOfAnotherTypeIsNotRead() {
        m_home.writeRegistry(QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n"
                                            "\"PathFileNameBdd\"=dword:00000001\r\n"));
        TFMain window;
        QCOMPARE(window.edNomBase->currentText(), QString());
    }

    void showStepChecksTheDatabase_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("databaseOk");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("database of this computer") << "local" << true << QStringList();
        QTest::newRow("missing file")
            << "missing" << false << QStringList{u_restorestrings::rb_cannot_connect};
        QTest::newRow("server address is never opened")
            << "server" << false << QStringList{u_restorestrings::rb_cannot_connect};
    }
    void showStepChecksTheDatabase() {
        QFETCH(QString, kind);
        QFETCH(bool, databaseOk);
        QFETCH(QStringList, log);

        QTemporaryDir dir;
        QString name = dir.filePath(QStringLiteral("famille.fdb"));
        if (kind == QLatin1String("local"))
            QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        else if (kind == QLatin1String("server"))
            name = QStringLiteral("serveur:") + name;
        storeDatabaseField(name);

        MessageRecorder messages;
        TFMain window;
        window.MemoInfos->setPlainText(QStringLiteral("ancien journal"));
        window.show();
        QCOMPARE(window.databaseOk(), databaseOk);
        QCOMPARE(window.adminRights(), true);
        QCOMPARE(logLines(window), log);
        window.hide();
        window.ibd_BASE->Close();
    }

    void selectingANewFileChecksIt() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("famille.fdb"));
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
            dialog->selectFile(missing);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.btnSelectBase->click();
        QCOMPARE(startFolder, dir.path());
        QCOMPARE(preselected, QStringList{existing});
        QCOMPARE(window.edNomBase->currentText(), missing);
        QVERIFY(!window.databaseOk());
        QCOMPARE(logLines(window).last(), u_restorestrings::rb_cannot_connect);

        // Back to the database that exists: checked and usable again.
        onNextFileDialog([&](QFileDialog* dialog) {
            dialog->selectFile(existing);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window.btnSelectBase->click();
        QVERIFY(window.databaseOk());
        window.hide();
        window.ibd_BASE->Close();
    }

    void cancelledSelectionChangesNothing() {
        MessageRecorder messages;
        TFMain window;
        window.edNomBase->setEditText(QStringLiteral("serveur:/data/x.fdb"));
        window.MemoInfos->setPlainText(QStringLiteral("journal"));
        onNextFileDialog([](QFileDialog* dialog) { dialog->reject(); });
        window.btnSelectBase->click();
        QCOMPARE(window.edNomBase->currentText(), QStringLiteral("serveur:/data/x.fdb"));
        QCOMPARE(window.MemoInfos->toPlainText(), QStringLiteral("journal"));
    }

    void choosingAHistoryEntryChecksIt() {
        MessageRecorder messages;
        TFMain window;
        window.edNomBase->addItem(QStringLiteral("serveur:/data/x.fdb"));
        window.MemoInfos->clear();
        emit window.edNomBase->activated(0);
        QCOMPARE(logLines(window), QStringList{u_restorestrings::rb_cannot_connect});
        // Typing without choosing an entry checks nothing.
        QTest::keyClicks(window.edNomBase->lineEdit(), QStringLiteral("abc"));
        QCOMPARE(logLines(window).size(), 1);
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
        QCOMPARE(u_restorestrings::rb_infos.split(QStringLiteral("\r\n")).size(), 10);
    }

    void quitClosesTheWindow() {
        MessageRecorder messages;
        TFMain window;
        window.show();
        window.btnQuitter->click();
        QVERIFY(!window.isVisible());
    }

    void attachmentPathIsTheFieldWithoutBlanks() {
        TFMain window;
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
            QCOMPARE(fixtures::createLignoramaDatabase(name, false), QString());
            expected =
                QStringLiteral("Base trop ancienne ou corrompue.\r\n\r\nMessage reçu de Firebird : \r\n");
        } else {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
            file.close();
            // The engine's own words, as a direct attachment gets them.
            try {
                TIBDatabase probe;
                probe.setDatabaseName(name);
                probe.Open();
            } catch (const EIBInterBaseError& error) {
                expected = error.Message();
            }
            QVERIFY(!expected.isEmpty());
        }
        storeDatabaseField(name);
        int logins = 0;
        const auto previousLogin = openandcheck::LoginDialogHandler;
        openandcheck::LoginDialogHandler = [&logins](const QString&, QString&, QString&, QString&, QWidget*) {
            ++logins;
            return false;
        };
        MessageRecorder messages;
        TFMain window;
        window.show();
        openandcheck::LoginDialogHandler = previousLogin;

        QCOMPARE(logins, 0);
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
        window.edNomSauv->setFileName(backup);

        std::optional<Qt::CursorShape> duringService;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&duringService] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!duringService && modal && modal->inherits("ServiceProgressWindow")) {
                const QCursor* pointer = QGuiApplication::overrideCursor();
                duringService = pointer ? pointer->shape() : Qt::ArrowCursor;
            }
        });
        watch.start(5);
        messages.clear();
        messages.answer(DialogResult::Yes);
        window.btnSauve->click();
        watch.stop();

        for (const MessageRecorder::Message& message : messages.messages())
            QCOMPARE(message.pointer, Qt::ArrowCursor);
        if (folderCanBeMade) {
            QCOMPARE(messages.count(), 1); // the confirmation
            QCOMPARE(duringService, std::optional<Qt::CursorShape>(Qt::WaitCursor));
            QCOMPARE(logLines(window), QStringList{QString::fromUtf8(backuplog::SaveEnded)});
        } else {
            QCOMPARE(messages.count(), 2); // the confirmation, then the folder's error
            QVERIFY(!duringService);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        window.hide();
    }

    // The local database support's own question, asked in the middle of a restore, shows the
    // normal pointer too.
    void restoreQuestionShowsTheNormalPointer() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("famille.fdb"));
        QCOMPARE(fixtures::createLignoramaDatabase(name), QString());
        const QString backup = dir.filePath(QStringLiteral("famille.fbk"));
        QCOMPARE(fixtures::gbakBackup(name, backup), QString());
        storeDatabaseField(name);
        MessageRecorder messages;
        TFMain window;
        window.show();
        QVERIFY(window.databaseOk() && window.adminRights());
        // A new name typed without choosing it: the restore goes the way of the last check.
        window.edNomBase->setEditText(dir.filePath(QStringLiteral("copie.fdb")));
        window.edNomSauv->setFileName(backup);

        std::optional<Qt::CursorShape> duringQuestion;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&duringQuestion] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || duringQuestion)
                return;
            const QCursor* pointer = QGuiApplication::overrideCursor();
            duringQuestion = pointer ? pointer->shape() : Qt::ArrowCursor;
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Cancel)->click(); });
        });
        watch.start(5);
        messages.clear();
        messages.answer(DialogResult::Yes);
        window.btnRestore->click();
        watch.stop();

        QCOMPARE(duringQuestion, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copie.fdb"))));
        QVERIFY(!QGuiApplication::overrideCursor());
        window.hide();
    }

    // Firebird drops blanks around a file name by itself, not other control characters: kept,
    // they would make the attachment create and back up another, new database.
    void backupOfANameWithControlCharactersAround_data() {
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
        window.edNomBase->setEditText(before + name + after);
        QCOMPARE(window.edNomBase->currentText(), before + name + after);
        window.edNomSauv->setFileName(backup);
        messages.clear();
        messages.answer(DialogResult::Yes);
        window.btnSauve->click();

        QCOMPARE(logLines(window), QStringList{QString::fromUtf8(backuplog::SaveEnded)});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("famille.fbk"), QStringLiteral("famille.fdb")}));
        window.hide();
    }

private:
    IsolatedHome& m_home;
};

GB_APP_TEST_MAIN(TestTFMain)
#include "test_tfmain.moc"
