/*
 * Drives the real main window through whole runs of the program and checks what the next run finds
 * again. run() shows a TFMain, lets a test act on it, notes what is visible, closes it and
 * releases the settings, so that the following run has to start from the files. These lie in a
 * temporary folder that main() prepares before the application exists and hands to the test
 * object. Ahead of each test, init() restores the same start: no settings file, and two databases
 * in the registry file.
 */
#include "settings/admincredentials.h"
#include "settings/usersettings.h"
#include "window/filenameedit.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString familleDb = QStringLiteral("/nulle/part/Famille.fdb");
const QString autreDb = QStringLiteral("/nulle/part/Autre.fdb");

QStringList historyOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// What a person sees of the window's state.
struct WindowState {
    QRect bounds;
    bool maximized = false;
    QStringList history;
    QString databaseText;
    int databaseIndex = -1;
    QString backupFile;
    bool localFile = false;
    int keptCopies = 0;

    static WindowState of(const TFMain& window) {
        // Aggregate initialisation in the order of the fields above: a new field has to take the
        // same place in both lists.
        return WindowState{QRect(window.pos(), window.size()), window.isMaximized(),
                           historyOf(window.edNomBase),        window.edNomBase->currentText(),
                           window.edNomBase->currentIndex(),   window.edNomSauv->fileName(),
                           window.cbFichierLocal->isChecked(), window.seGarderSauvegardes->value()};
    }
    // Compared as text lines, so that a failed QCOMPARE shows the differing value. The bounds have
    // to stay first, because closeAndReopenKeepsTheWindow drops them with mid(1).
    QStringList describe() const {
        return {QStringLiteral("bounds %1,%2 %3x%4")
                    .arg(bounds.x())
                    .arg(bounds.y())
                    .arg(bounds.width())
                    .arg(bounds.height()),
                QStringLiteral("maximized %1").arg(maximized),
                QStringLiteral("history ") + history.join(u'|'),
                QStringLiteral("database %1 @%2").arg(databaseText).arg(databaseIndex),
                QStringLiteral("backup ") + backupFile,
                QStringLiteral("local file %1").arg(localFile),
                QStringLiteral("kept copies %1").arg(keptCopies)};
    }
};

} // namespace

class TestMainWindowState : public QObject {
    Q_OBJECT

public:
    explicit TestMainWindowState(const QString& root) : m_root(root) {}

private:
    QString m_root;

    QString settingsPath() const { return m_root + QStringLiteral("/appdata/Gardebase/user_config.ini"); }

    QByteArray settingsBytes() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeSettings(const QByteArray& bytes) const {
        // QFile creates a missing file but not its folders, and after init() the program's folder
        // may not exist yet.
        QDir().mkpath(QFileInfo(settingsPath()).path());
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Lignorama's keys: the database it uses and two recent ones.
    void writeRegistry() const {
        QDir().mkpath(m_root + QStringLiteral("/config/Gardebase"));
        QFile file(m_root + QStringLiteral("/config/Gardebase/registry.reg"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first path is both the database in use and NomBase0, the second is NomBase1. The
        // two-argument arg() replaces both in one pass, so a percent sign in the first path could
        // not be taken for a placeholder.
        file.write(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n"
                                  "\"PathFileNameBdd\"=\"%1\"\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Settings]\r\n"
                                  "\"NomBase0\"=\"%1\"\r\n\"NomBase1\"=\"%2\"\r\n")
                       .arg(familleDb, autreDb)
                       .toUtf8());
    }

    // One run of the program's window: shown, used by `use`, closed.
    WindowState run(const std::function<void(TFMain&)>& use = {}) {
        WindowState seen;
        {
            // In a block of its own, so that the window is destroyed before the settings are
            // released, as at the end of a real run.
            TFMain window;
            window.show();
            if (use)
                use(window);
            // Read before close(), so the result is what the user left on the screen.
            seen = WindowState::of(window);
            window.close();
        }
        ReleaseUserSettings(); // the program ends
        return seen;
    }

private slots:
    void init() {
        // Released before the file is removed: an image still in memory would otherwise outlive it
        // and reach the next test.
        ReleaseUserSettings();
        QFile::remove(settingsPath());
        writeRegistry();
    }

    void firstRunWritesEveryKey() {
        run();
        const SettingsFile file(settingsPath());
        // Names are compared as whole lists and in order, so a newly stored key, or another order
        // of writing, needs a change here.
        QCOMPARE(file.sectionNames(), QStringList({"parametres", "FMain", "edNomBase"}));
        QCOMPARE(file.keyNames("parametres"), QStringList({"creation ini", "lancement"}));
        QCOMPARE(file.keyNames("FMain"),
                 QStringList({"Screen.Height", "Screen.Width", "FMain.WindowState", "FMain.Top", "FMain.Left",
                              "FMain.Width", "FMain.Height", "cbFichierLocal", "cbVerifierSauvegarde",
                              "seGarderSauvegardes", "cbGarderCalendrier", "edNomBase.Text",
                              "edNomBase.ItemIndex", "edNomSauv"}));
        QCOMPARE(file.keyNames("edNomBase"), QStringList({"L1", "L2", "Count"}));

        QCOMPARE(file.readString("FMain", "FMain.WindowState", QString()), "0");
        QCOMPARE(file.readString("FMain", "cbFichierLocal", QString()), "1");
        QCOMPARE(file.readString("FMain", "seGarderSauvegardes", QString()), "0"); // no dated copy
        QCOMPARE(file.readString("FMain", "edNomBase.Text", QString()), familleDb);
        // The text is filled in from the registry without an entry being selected, hence -1 beside
        // a text that is not empty.
        QCOMPARE(file.readString("FMain", "edNomBase.ItemIndex", QString()), "-1");
        // Derived from the database name: /nulle/part/Famille.fdb gives the folder
        // /nulle/part/backup and the file Famille.FBK.
        QCOMPARE(file.readString("FMain", "edNomSauv", QString()), "/nulle/part/backup/Famille.FBK");
        QCOMPARE(file.readString("edNomBase", "L2", QString()), autreDb);
    }

    void closeAndReopenKeepsTheWindow_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximized") << true;
    }
    void closeAndReopenKeepsTheWindow() {
        QFETCH(bool, maximized);
        const WindowState closed = run([&](TFMain& window) {
            window.move(20, 30);
            window.resize(560, 420);
            window.edNomBase->addItem(QStringLiteral("serveur:/data/Lignorama.fdb"));
            // Entries 0 and 1 come from the registry file, so the server database just added is
            // number 2.
            window.edNomBase->setCurrentIndex(2);
            window.edNomSauv->setFileName(QStringLiteral("/sauvegardes/serveur.fbk"));
            window.cbFichierLocal->setChecked(false);
            window.seGarderSauvegardes->setValue(7);
            if (maximized)
                window.setWindowState(Qt::WindowMaximized);
        });
        // Guards the comparisons below: if maximizing had no effect, the second row would silently
        // repeat the first.
        QCOMPARE(closed.maximized, maximized);

        const QByteArray file = settingsBytes();
        // Closing maximized stores no bounds, so the key is there exactly when the flag is false.
        // That is also why the maximized branch below compares without the first line.
        QCOMPARE(file.contains("FMain.Top="), !maximized);

        const WindowState reopened = run();
        if (maximized) {
            QVERIFY(reopened.maximized);
            QCOMPARE(reopened.describe().mid(1), closed.describe().mid(1));
        } else {
            QCOMPARE(reopened.describe(), closed.describe());
        }
    }

    void typedDatabaseNameIsKept() {
        const WindowState closed = run([](TFMain& window) {
            // Typing after a selection leaves the index at 1 beside a text that is not entry 1.
            // Both have to come back although they disagree.
            window.edNomBase->setCurrentIndex(1);
            window.edNomBase->setEditText(QStringLiteral("/ailleurs/Tapée à la main.fdb"));
        });
        const WindowState reopened = run();
        QCOMPARE(reopened.databaseText, "/ailleurs/Tapée à la main.fdb");
        QCOMPARE(reopened.databaseIndex, closed.databaseIndex);
        QCOMPARE(reopened.history, closed.history);
    }

    void emptyStoredHistoryEmptiesTheList() {
        // Count=0 is a stored history that happens to be empty, unlike a missing section: the two
        // databases of the registry may not fill the list again.
        writeSettings("[edNomBase]\r\nCount=0\r\n");
        const WindowState reopened = run();
        QCOMPARE(reopened.history, QStringList());
        QCOMPARE(reopened.databaseText, familleDb); // from the registry: no stored value
    }

    // The log is read only: it is not kept, and a value stored by an earlier version goes.
    void logIsNotStoredAndClearedAtStart() {
        writeSettings("[FMain]\r\nMemoInfos=Sauvegarde par Gbak.\r\n");
        run([](TFMain& window) {
            window.MemoInfos->setPlainText(
                QStringLiteral("Sauvegarde par Gbak.\ngbak: une ligne\nSauvegarde terminée."));
        });
        // The fallback text tells a missing key from one stored with an empty value.
        QCOMPARE(SettingsFile(settingsPath()).readString("FMain", "MemoInfos", QStringLiteral("absent")),
                 "absent");
        QString logAfterStart;
        run([&](TFMain& window) { logAfterStart = window.MemoInfos->toPlainText(); });
        // The message of this start alone, as the database path does not exist; the text set
        // during the previous run is not in front of it.
        QCOMPARE(logAfterStart, "Connexion à la base de données impossible.");
    }

    // A file damaged by hand or by a crash: lines outside sections, an unclosed
    // section, absurd numbers, a 100 kB value, NUL bytes. The window opens on the
    // screen, and closing it writes the file once, without making it grow.
    void damagedFileIsClosedQuickly() {
        QByteArray damaged = "Cle hors section=1\r\nligne sans signe\r\n[FMain\r\nFMain.Top=12\r\n"
                             "[FMain]\r\nScreen.Height=-5\r\nScreen.Width=0\r\nFMain.WindowState=0\r\n"
                             "FMain.Top=2147483647\r\nFMain.Left=-2147483648\r\nFMain.Width=-400\r\n"
                             "FMain.Height=999999999\r\nedNomSauv=";
        damaged += QByteArray(100 * 1024, 'x');
        damaged += "\r\nMemoInfos=a";
        // Appended as arrays because a NUL inside a string literal would end the text there.
        damaged += QByteArray(3, '\0');
        damaged += "b\r\n";
        damaged += QByteArray(2, '\0');
        damaged += "\r\n[edNomBase]\r\nL1=" + familleDb.toUtf8() + "\r\nCount=999999999\r\n";
        writeSettings(damaged);

        int rewritesAtClose = -1;
        QRect bounds;
        {
            // run() is no use here: it releases the settings, and with them the rewrite counter
            // that is read after close().
            TFMain window;
            window.show();
            bounds = QRect(window.pos(), window.size());
            window.close();
            QVERIFY(UserSettings() != nullptr);
            rewritesAtClose = UserSettings()->fileRewrites();
        }
        ReleaseUserSettings();
        QVERIFY2(QGuiApplication::primaryScreen()->geometry().contains(bounds),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(bounds.x())
                                .arg(bounds.y())
                                .arg(bounds.width())
                                .arg(bounds.height())));
        // Opened again at closing: "lancement", then every value of the window at once.
        QCOMPARE(rewritesAtClose, 2);
        // The damaged text is over 100 kB. A margin of 4096 bytes leaves room for the window's own
        // keys, but not for a second copy of the long value.
        QVERIFY2(settingsBytes().size() < damaged.size() + 4096, QByteArray::number(settingsBytes().size()));
        const SettingsFile file(settingsPath());
        // One L line exists, so the absurd 999999999 is replaced by the number of entries really
        // there.
        QCOMPARE(file.readString("edNomBase", "Count", QString()), "1");
        // Lines outside a section mean nothing to the program, yet they are kept as they were, at
        // the top.
        QVERIFY(settingsBytes().startsWith("Cle hors section=1\r\nligne sans signe\r\n"));
    }
};

// Written by hand because the folder and the environment have to be ready before QApplication, and
// the test object needs the path. root is declared first and therefore destroyed last, once the
// test and the application no longer use it.
int main(int argc, char* argv[]) {
    // The tests' own home: the registry file, the settings file and the credential
    // store never touch the real ones.
    QTemporaryDir root;
    qputenv("HOME", QFile::encodeName(root.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication application(argc, argv);
    QDir().mkpath(root.filePath(QStringLiteral("appdata")));
    QDir().mkpath(root.filePath(QStringLiteral("home")));
    SetSettingsLocationsForTesting(SettingsLocations{
        root.filePath(QStringLiteral("programmes/Gardebase")), root.filePath(QStringLiteral("programmes/")),
        root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("appdata"))});
    SetAdminCredentialsStoreForTesting(QStringLiteral("Gardebase tests of the window state"));
    TestMainWindowState test(root.path());
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindowstate.moc"
