/*
 * Runs the user settings routines inside a temporary folder tree: choosing the folder, opening and
 * stamping the shared settings object, reading and writing values and lists, and flushing.
 * SetSettingsLocationsForTesting points the routines at the tree. They share one open object,
 * which init and cleanup release so that it does not outlive its folder. Many tests prepare a
 * file, open the settings, then compare both the object's values and the bytes on disk. The two
 * can differ: an open object does not notice changes made to the file by others, and a failed
 * write stays in memory.
 */
#include "settings/usersettings.h"

#include "platform/fileattributes.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// Lets PathStyle serve as a test data column. The macro must stand outside every namespace.
Q_DECLARE_METATYPE(platform::PathStyle)

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// The stamp holds the date and the time it was made: "le " + the short date + " "
// + the long time. The time is checked against the clock around the stamping.
bool isStampBetween(const QString& stamp, const QDateTime& before, const QDateTime& after) {
    // The same system locale must be used here as for the stamp, as the text is compared whole.
    const QLocale locale = QLocale::system();
    // Steps in whole seconds, since the stamp shows no fractions, and goes one second past the
    // end. With before at 10:00:00.9 and after at 10:00:01.1, the second step is 10:00:01.9;
    // without the extra second it would be skipped and a stamp of 10:00:01 refused.
    for (QDateTime moment = before; moment <= after.addSecs(1); moment = moment.addSecs(1)) {
        const QString expected = QStringLiteral("le ") +
                                 locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
                                 locale.toString(moment.time(), QLocale::LongFormat);
        if (stamp == expected)
            return true;
    }
    return false;
}

} // namespace

// Every test works in a temporary tree standing for the user's folders:
//   <tmp>/home            the profile folder
//   <tmp>/appdata         the local application data folder
//   <tmp>/programmes/     the program's folder (Gardebase inside)
class TestUserSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    QString settingsPath() const { return path(QStringLiteral("appdata/Gardebase/user_config.ini")); }

    // Gives the program's path, then its folder with a closing slash, the profile and the
    // application data folder.
    void useLocations(const QString& programFolder) {
        SetSettingsLocationsForTesting(SettingsLocations{path(programFolder) + QStringLiteral("/Gardebase"),
                                                         path(programFolder) + u'/', path("home"),
                                                         path("appdata")});
    }

private slots:
    void init() {
        // Release comes first, while the folder of the previous test still exists; assigning m_dir
        // then deletes that folder.
        ReleaseUserSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // home/outils stands for a program installed inside the profile.
        for (const char* folder : {"home", "appdata", "programmes", "home/outils"})
            QVERIFY(QDir().mkpath(path(folder)));
        useLocations(QStringLiteral("programmes"));
    }
    // QTest calls this after a failed test too, so the test locations do not leak into the next
    // one.
    void cleanup() {
        ReleaseUserSettings();
        SetSettingsLocationsForTesting(std::nullopt);
    }

    // The rule under test: a program inside the profile keeps its settings beside itself, any
    // other uses Gardebase in the application data folder. The path style decides how names are
    // compared and how many missing folders are made.
    void settingsFolder_data() {
        QTest::addColumn<platform::PathStyle>("style");
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("profileFolder");
        QTest::addColumn<QString>("appDataFolder");
        QTest::addColumn<QString>("expected");

        const auto W = platform::PathStyle::Windows;
        const auto P = platform::PathStyle::Posix;
        QTest::newRow("installed elsewhere") << P << "programmes"
                                             << "home"
                                             << "appdata"
                                             << "appdata/Gardebase/";
        QTest::newRow("installed inside the profile") << P << "home/outils"
                                                      << "home"
                                                      << "appdata"
                                                      << "home/outils/";
        QTest::newRow("profile test is case-sensitive") << P << "home/outils"
                                                        << "HOME"
                                                        << "appdata"
                                                        << "appdata/Gardebase/";
        QTest::newRow("Windows: profile test ignores case") << W << "home/outils"
                                                            << "HOME"
                                                            << "appdata"
                                                            << "home/outils/";
        // home2 begins with the text "home" but is a neighbour of that folder, so the comparison
        // must respect folder boundaries.
        QTest::newRow("profile name is only a prefix") << P << "home2"
                                                       << "home"
                                                       << "appdata"
                                                       << "appdata/Gardebase/";
        QTest::newRow("new account: folder made with its parents") << P << "programmes"
                                                                   << "home"
                                                                   << "absent/appdata"
                                                                   << "absent/appdata/Gardebase/";
        // Neither absent nor appdata exists here. Windows style does not make the whole chain and
        // falls back to the program's folder; the same paths in Posix style, in the row above, are
        // created.
        QTest::newRow("Windows: one level only") << W << "programmes"
                                                 << "home"
                                                 << "absent/appdata"
                                                 << "programmes/";
    }
    void settingsFolder() {
        QFETCH(platform::PathStyle, style);
        QFETCH(QString, programFolder);
        QFETCH(QString, profileFolder);
        QFETCH(QString, appDataFolder);
        QFETCH(QString, expected);
        // Only the program folder is made beforehand. Missing application data folders are left
        // for SettingsFolder to create.
        QVERIFY(QDir().mkpath(path(programFolder)));
        SetSettingsLocationsForTesting(
            SettingsLocations{path(programFolder) + QStringLiteral("/Gardebase.exe"),
                              path(programFolder) + u'/', path(profileFolder), path(appDataFolder), style});
        QCOMPARE(SettingsFolder(), path(expected));
        // The call must return a folder that exists, not just a name.
        QVERIFY(QFileInfo(SettingsFolder()).isDir());
    }

    void firstRunWritesOnlyTheStamps() {
        // Times taken on both sides of the call bound the stamp without a fixed clock.
        const QDateTime before = QDateTime::currentDateTime();
        SettingsFile* settings = OpenUserSettings();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(settings != nullptr);
        QCOMPARE(settings->fileName(), settingsPath());
        const QString created = settings->readString("parametres", "creation ini", QString());
        QVERIFY2(isStampBetween(created, before, after), qPrintable(created));
        // Both stamps reach the file in one rewrite.
        QCOMPARE(settings->fileRewrites(), 1);
        // On a first run both stamps carry the same text, so the time is taken once for the two.
        QCOMPARE(settings->readString("parametres", "lancement", QString()), created);
        QCOMPARE(readFile(settingsPath()),
                 ("[parametres]\r\ncreation ini=" + created + "\r\nlancement=" + created + "\r\n").toUtf8());
    }

    void seedingFromBesideTheProgram() {
        writeFile(
            path("programmes/user_config.ini"),
            "[FMain]\r\nedNomSauv=C:\\Bases\\x.FBK\r\n\r\n[parametres]\r\ncreation ini=le 01/01/2020\r\n");
        // A plain file copy takes over the permissions of its source. The read-only source checks
        // that the user's copy is writable all the same.
        QVERIFY(QFile::setPermissions(path("programmes/user_config.ini"), QFile::ReadOwner));
        SettingsFile* settings = OpenUserSettings();
        QCOMPARE(settings->readString("FMain", "edNomSauv", QString()), "C:\\Bases\\x.FBK");
        // A creation stamp that came with the copied file is kept; only "lancement" is added.
        QCOMPARE(settings->readString("parametres", "creation ini", QString()), "le 01/01/2020");
        QVERIFY(settings->keyExists("parametres", "lancement"));
        QCOMPARE(settings->sectionNames(), QStringList({"FMain", "parametres"}));
        // The copy is the user's own: later writes reach it.
        QVERIFY(!platform::isReadOnly(settingsPath()));
        WriteSettingString("FMain", "cbFichierLocal", "1");
        QVERIFY(readFile(settingsPath()).contains("cbFichierLocal=1"));
        // The file beside the program is a model only: the launch stamp must not appear in it.
        QCOMPARE(readFile(path("programmes/user_config.ini")).count("lancement"), 0);
    }

    void secondOpenDoesNotTouchTheFile() {
        SettingsFile* first = OpenUserSettings();
        const QByteArray changed = "[Ailleurs]\r\nK=1\r\n\r\n[parametres]\r\ncreation ini=le 01/01/2020\r\n";
        // Changes the file behind the open object's back. The new text has no "lancement", so
        // either a rewrite or a new stamp by the second open would show in the comparison.
        writeFile(settingsPath(), changed);
        QCOMPARE(OpenUserSettings(), first);
        QCOMPARE(readFile(settingsPath()), changed);

        // After a release the file is read again and "lancement" written again.
        ReleaseUserSettings();
        // After a release there is no shared object until OpenUserSettings is called again.
        QCOMPARE(UserSettings(), nullptr);
        SettingsFile* again = OpenUserSettings();
        QCOMPARE(again->readInteger("Ailleurs", "K", 0), 1);
        QCOMPARE(again->readString("parametres", "creation ini", QString()), "le 01/01/2020");
        QVERIFY(again->keyExists("parametres", "lancement"));
        QVERIFY(readFile(settingsPath()).contains("lancement=le "));
    }

    void routinesWhileReleased() {
        OpenUserSettings();
        WriteSettingInteger("S", "N", 7);
        WriteSettingString("S", "T", "texte");
        QCOMPARE(ReadSettingInteger("S", "N", 5), 7);
        QCOMPARE(ReadSettingInteger("S", "Absent", 5), 5);
        QString value = QStringLiteral("avant");
        // With an object open, the value is always assigned: the stored text, or the default when
        // the key is absent.
        ReadSettingString("S", "T", "d", value);
        QCOMPARE(value, "texte");
        ReadSettingString("S", "Absent", "d", value);
        QCOMPARE(value, "d");

        ReleaseUserSettings();
        const QByteArray before = readFile(settingsPath());
        // Without an open object the integer routine gives 0, not the caller's default 5.
        QCOMPARE(ReadSettingInteger("S", "N", 5), 0);
        value = QStringLiteral("avant");
        ReadSettingString("S", "T", "d", value);
        // The string routine behaves differently: it leaves the caller's variable as it was,
        // ignoring the default too.
        QCOMPARE(value, "avant");
        // Writes while released are dropped silently: nothing is thrown, the file stays the same
        // and no object is opened.
        WriteSettingString("S", "T", "autre");
        WriteSettingInteger("S", "N", 9);
        QCOMPARE(readFile(settingsPath()), before);
        QCOMPARE(UserSettings(), nullptr);
    }

    // Items are stored under L1, L2 and so on, and Count says how many to read. A missing,
    // unreadable or negative Count means none.
    void readList_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("expected");
        // With Count=3 and no L2, the gap becomes an empty item, so c keeps its place as the
        // third.
        QTest::newRow("missing item keys are empty items")
            << QByteArray("L1=a\r\nL3=c\r\nCount=3\r\n") << QStringList({"a", "", "c"});
        QTest::newRow("keys in any order and case")
            << QByteArray("count=2\r\nl2=b\r\nL1=a\r\n") << QStringList({"a", "b"});
        QTest::newRow("count zero empties the list") << QByteArray("Count=0\r\n") << QStringList();
        QTest::newRow("count missing") << QByteArray("L1=a\r\n") << QStringList();
        QTest::newRow("count not a number") << QByteArray("L1=a\r\nCount=x\r\n") << QStringList();
        QTest::newRow("negative count") << QByteArray("L1=a\r\nCount=-4\r\n") << QStringList();
        QTest::newRow("keys beyond count ignored")
            << QByteArray("L1=a\r\nL2=b\r\nCount=1\r\n") << QStringList({"a"});
        // Keys are compared as text, so L01 is not L1. With Count=1 the one item is missing and
        // read as empty.
        QTest::newRow("leading zeros are other keys")
            << QByteArray("L01=a\r\nCount=1\r\n") << QStringList({""});
    }
    void readList() {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, expected);
        QVERIFY(QDir().mkpath(path("appdata/Gardebase")));
        writeFile(settingsPath(), "[edNomBase]\r\n" + section);
        // Starts with an item in the list to show that an existing section replaces the contents,
        // even when it yields no items.
        QStringList list{QStringLiteral("du registre")};
        QVERIFY(ReadSettingsList(OpenUserSettings(), "EDNOMBASE", list));
        QCOMPARE(list, expected);
    }

    void readListLeavesListWithoutSection() {
        QStringList list{QStringLiteral("du registre")};
        // A missing section or a null object gives false and leaves the list alone, so the caller
        // can keep values from another source.
        QVERIFY(!ReadSettingsList(OpenUserSettings(), "edNomBase", list));
        QVERIFY(!ReadSettingsList(nullptr, "edNomBase", list));
        QCOMPARE(list, QStringList({"du registre"}));
    }

    void damagedCountDoesNotHang() {
        QVERIFY(QDir().mkpath(path("appdata/Gardebase")));
        // Taken at its word, this Count would ask for two thousand million items. The real item
        // must still be read, within a bounded size and time.
        writeFile(settingsPath(), "[edNomBase]\r\nL1=a\r\nCount=2000000000\r\n");
        QStringList list;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(ReadSettingsList(OpenUserSettings(), "edNomBase", list));
        QCOMPARE(list.value(0), "a");
        QVERIFY(list.size() <= 65536);
        QVERIFY(timer.elapsed() < 5000);
    }

    void writeList() {
        SettingsFile* settings = OpenUserSettings();
        // Plants an item from a longer, older list; writing the new list must remove it.
        settings->writeString("edNomBase", "L7", "ancienne");
        WriteSettingsList(settings, "edNomBase", {"C:\\a.fdb", "", "serveur:/b.fdb"});
        // The order counts: items first, Count last. The empty second item has its own key, "L2=".
        QCOMPARE(settings->keyNames("edNomBase"), QStringList({"L1", "L2", "L3", "Count"}));
        QVERIFY(readFile(settingsPath())
                    .endsWith("[edNomBase]\r\nL1=C:\\a.fdb\r\nL2=\r\nL3=serveur:/b.fdb\r\nCount=3\r\n"));
        QStringList back;
        QVERIFY(ReadSettingsList(settings, "edNomBase", back));
        QCOMPARE(back, QStringList({"C:\\a.fdb", "", "serveur:/b.fdb"}));

        // An empty list still leaves a section with Count=0. Without the section, ReadSettingsList
        // would return false and keep the caller's old items instead of clearing them.
        WriteSettingsList(settings, "edNomBase", {});
        QVERIFY(readFile(settingsPath()).endsWith("[edNomBase]\r\nCount=0\r\n"));
    }

    void flushClearsReadOnly() {
        SettingsFile* settings = OpenUserSettings();
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner));
        QVERIFY(platform::isReadOnly(settingsPath()));
        // The write throws and the file stays as it was, but the value remains in the object for
        // the flush below.
        QVERIFY_THROWS_EXCEPTION(ESettingsWriteError, WriteSettingString("FMain", "edNomSauv", "x.fbk"));
        QVERIFY(!readFile(settingsPath()).contains("edNomSauv"));

        // Unlike a plain write, a flush makes the file writable first and then saves what is
        // pending.
        QVERIFY(FlushUserSettings(settings));
        QVERIFY(!platform::isReadOnly(settingsPath()));
        QVERIFY(readFile(settingsPath()).contains("edNomSauv=x.fbk"));
        QVERIFY(!FlushUserSettings(nullptr));
    }

    void readOnlyFileStillOpens() {
        QVERIFY(QDir().mkpath(path("appdata/Gardebase")));
        writeFile(settingsPath(), "[FMain]\r\nedNomSauv=x.fbk\r\n");
        QVERIFY(QFile::setPermissions(settingsPath(), QFile::ReadOwner));
        // Opening stamps the settings, which cannot be saved here. The failure must not reach the
        // caller: the stamp lives in memory only and the file keeps its bytes.
        SettingsFile* settings = OpenUserSettings();
        QCOMPARE(settings->readString("FMain", "edNomSauv", QString()), "x.fbk");
        QVERIFY(settings->keyExists("parametres", "lancement"));
        QCOMPARE(readFile(settingsPath()), QByteArray("[FMain]\r\nedNomSauv=x.fbk\r\n"));
    }

    void failingFlushReturnsFalse() {
        QVERIFY(QDir().mkpath(settingsPath())); // a folder stands where the file should be
        SettingsFile* settings = OpenUserSettings();
        QVERIFY(settings != nullptr);
        // A flush reports failure by its result and does not throw, and it must not remove the
        // folder standing in the way.
        QVERIFY(!FlushUserSettings(settings));
        QVERIFY(QFileInfo(settingsPath()).isDir());
    }

    // A file saved by a Windows editor in its code page is read and kept; only a
    // file that cannot be read at all goes aside.
    void fileInAnotherEncoding_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("keptAside");
        // The bytes are not valid UTF-8 and there is no mark, so the file is read as Windows-1252.
        QTest::newRow("Windows-1252: é, € and œ")
            << QByteArray("[FMain]\r\nedNomSauv=C:\\G\xe9n\xe9\\\x80 \x9cuvre.FBK\r\n")
            << QStringLiteral("C:\\Géné\\€ œuvre.FBK") << false;
        QTest::newRow("UTF-8") << QByteArray("[FMain]\r\nedNomSauv=C:\\G\xc3\xa9n\xc3\xa9.FBK\r\n")
                               << QStringLiteral("C:\\Géné.FBK") << false;
        // The mark promises UTF-8 but the last byte of the value breaks it, so the default is
        // expected and the file goes aside.
        QTest::newRow("UTF-8 mark, broken text")
            << QByteArray("\xef\xbb\xbf[FMain]\r\nedNomSauv=caf\xe9\r\n") << QStringLiteral("défaut") << true;
    }
    void fileInAnotherEncoding() {
        QFETCH(QByteArray, content);
        QFETCH(QString, value);
        QFETCH(bool, keptAside);
        QVERIFY(QDir().mkpath(path("appdata/Gardebase")));
        writeFile(settingsPath(), content);
        SettingsFile* settings = OpenUserSettings();
        QCOMPARE(settings->readString("FMain", "edNomSauv", "défaut"), value);
        // Whatever became of the old file, the settings must be usable and stamped.
        QVERIFY(settings->keyExists("parametres", "lancement"));
        // The unreadable file is kept under its own name plus .illisible, byte for byte, so its
        // contents can still be recovered by hand.
        QCOMPARE(QFileInfo::exists(settingsPath() + QStringLiteral(".illisible")), keptAside);
        if (keptAside)
            QCOMPARE(readFile(settingsPath() + QStringLiteral(".illisible")), content);
        else // rewritten in UTF-8 when the stamps were written
            QVERIFY(readFile(settingsPath()).startsWith("[FMain]\r\nedNomSauv=" + value.toUtf8() + "\r\n"));
    }

    // A damaged list cannot grow: it has no more items than its section has
    // entries, and writing it back is one rewrite of the file.
    void damagedListStaysBounded() {
        QVERIFY(QDir().mkpath(path("appdata/Gardebase")));
        writeFile(settingsPath(), "[edNomBase]\r\nL1=a\r\nL2=b\r\nCount=999999999\r\n");
        SettingsFile* settings = OpenUserSettings();
        QStringList list;
        QVERIFY(ReadSettingsList(settings, "edNomBase", list));
        // The list ends at the last real item; the huge Count adds no empty ones.
        QCOMPARE(list, QStringList({"a", "b"}));

        // Opening has already caused a rewrite for the stamps, so the count is taken as a
        // difference.
        const int before = settings->fileRewrites();
        QStringList many;
        for (int i = 0; i < 500; ++i)
            many.append(QStringLiteral("/bases/%1.fdb").arg(i));
        WriteSettingsList(settings, "edNomBase", many);
        // 500 items and Count make 501 keys; written one by one they would rewrite the file as
        // many times.
        QCOMPARE(settings->fileRewrites(), before + 1);
        // A second object reads from the disk, so the comparison does not rest on what the first
        // holds in memory.
        const SettingsFile onDisk(settingsPath());
        QStringList back;
        QVERIFY(ReadSettingsList(&onDisk, "edNomBase", back));
        QCOMPARE(back, many);
    }
};

// These tests need no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUserSettings)
#include "test_usersettings.moc"
