/*
 * Runs the path rules for both styles in one program: the style is a table column passed as an
 * argument, so Windows and Posix expectations are checked whichever system the test runs on. Qt
 * Test calls a slot ending in _data first to fill the table, then the slot of the same name once
 * for each row, where QFETCH reads the cells by column name. The inputs are plain strings that
 * need no such file on the disk, and the rows share no state.
 */
#include "platform/foldermatch.h"
#include "platform/pathstyle.h"

#include <QTest>

using platform::DatabaseNameForm;
using platform::PathStyle;

// Table cells are stored by metatype, so addColumn and QFETCH need these two types known to it.
// The macro specializes a Qt template, hence its place at global scope and before the first use.
Q_DECLARE_METATYPE(platform::PathStyle)
Q_DECLARE_METATYPE(platform::DatabaseNameForm)

class TestPathStyle : public QObject {
    Q_OBJECT

private slots:
    // colonPos counts from 1 and is 0 without a colon: in "serveur:C:\\Bases\\x.fdb" the first
    // colon is the 8th character, and the later one of the drive is not reported.
    void nameForms_data() {
        QTest::addColumn<PathStyle>("style");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("colonPos");
        QTest::addColumn<DatabaseNameForm>("form");

        const auto W = PathStyle::Windows;
        const auto P = PathStyle::Posix;
        QTest::newRow("win drive") << W << "C:\\Bases\\Famille.fdb" << 2 << DatabaseNameForm::LocalPath;
        QTest::newRow("win host") << W << "serveur:C:\\Bases\\x.fdb" << 8 << DatabaseNameForm::HostPath;
        QTest::newRow("win host posix path")
            << W << "serveur:/data/famille.fdb" << 8 << DatabaseNameForm::HostPath;
        QTest::newRow("win alias") << W << "famille" << 0 << DatabaseNameForm::ServerAlias;
        QTest::newRow("win leading colon") << W << ":famille" << 1 << DatabaseNameForm::LeadingColon;
        // An empty name has the same form as an alias, so the form alone does not tell a caller
        // that a name was given.
        QTest::newRow("win empty") << W << "" << 0 << DatabaseNameForm::ServerAlias;
        // The name is not trimmed: the blank moves the colon from 2 to 3, which no longer reads as
        // a drive letter, so the text before it counts as a host.
        QTest::newRow("win leading blank") << W << " C:\\x.fdb" << 3 << DatabaseNameForm::HostPath;
        QTest::newRow("posix file") << P << "/home/u/Famille.fdb" << 0 << DatabaseNameForm::LocalPath;
        // In Posix style the leading slash decides before the colon does: the colon at 10 belongs
        // to the file name.
        QTest::newRow("posix file with colon") << P << "/home/u/a:b.fdb" << 10 << DatabaseNameForm::LocalPath;
        QTest::newRow("posix host") << P << "serveur:/data/x.fdb" << 8 << DatabaseNameForm::HostPath;
        QTest::newRow("posix host with port")
            << P << "localhost/3051:/data/x.fdb" << 15 << DatabaseNameForm::HostPath;
        // The same shape of name is a local path in Windows style. Here a colon at 2 has no drive
        // meaning, so "C" is a host.
        QTest::newRow("posix drive is a host") << P << "C:\\Bases\\x.fdb" << 2 << DatabaseNameForm::HostPath;
        QTest::newRow("posix alias") << P << "famille" << 0 << DatabaseNameForm::ServerAlias;
        QTest::newRow("posix leading colon") << P << ":famille" << 1 << DatabaseNameForm::LeadingColon;
    }
    void nameForms() {
        QFETCH(PathStyle, style);
        QFETCH(QString, name);
        QFETCH(int, colonPos);
        QFETCH(DatabaseNameForm, form);
        QCOMPARE(platform::ColonPos(name), colonPos);
        QCOMPARE(platform::databaseNameForm(name, style), form);
        // Ties the yes/no question to the form, so that the two functions cannot drift apart on
        // any row.
        QCOMPARE(platform::isLocalDatabasePath(name, style), form == DatabaseNameForm::LocalPath);
    }

    // The folder is expected with its last separator in one column and without it in the other;
    // both are empty when the path has no separator of its style.
    void folders_data() {
        QTest::addColumn<PathStyle>("style");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasSeparator");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("folderNoTrailing");

        const auto W = PathStyle::Windows;
        const auto P = PathStyle::Posix;
        QTest::newRow("win file") << W << "C:\\Bases\\backup\\F.FBK" << true << "C:\\Bases\\backup\\"
                                  << "C:\\Bases\\backup";
        // A root keeps its separator in both columns: "C:" alone would mean the current folder of
        // that drive, not its root.
        QTest::newRow("win root") << W << "C:\\F.FBK" << true << "C:\\"
                                  << "C:\\";
        QTest::newRow("win no folder") << W << "F.FBK" << false << ""
                                       << "";
        QTest::newRow("win slash is no separator") << W << "serveur:/data/x.fdb" << false << ""
                                                   << "";
        QTest::newRow("posix file") << P << "/home/u/backup/F.FBK" << true << "/home/u/backup/"
                                    << "/home/u/backup";
        // Stripping this root would leave an empty text, which is the answer for a path without a
        // folder.
        QTest::newRow("posix root") << P << "/F.FBK" << true << "/"
                                    << "/";
        QTest::newRow("posix backslash is no separator") << P << "C:\\x.fdb" << false << ""
                                                         << "";
    }
    void folders() {
        QFETCH(PathStyle, style);
        QFETCH(QString, path);
        QFETCH(bool, hasSeparator);
        QFETCH(QString, folder);
        QFETCH(QString, folderNoTrailing);
        QCOMPARE(platform::containsSeparator(path, style), hasSeparator);
        QCOMPARE(platform::folderPart(path, style), folder);
        QCOMPARE(platform::folderWithoutTrailingSeparator(path, style), folderNoTrailing);
    }

    // A local database maps to a "backup" folder beside it, with .FBK in place of the extension.
    // Host names and aliases give an empty result, since no local folder can be derived from them.
    void backupName_data() {
        QTest::addColumn<PathStyle>("style");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("backup");

        const auto W = PathStyle::Windows;
        const auto P = PathStyle::Posix;
        QTest::newRow("win accents") << W << "C:\\Généalogie\\Famille.fdb"
                                     << "C:\\Généalogie\\backup\\Famille.FBK";
        // Only what follows the last dot is replaced: a.b.fdb becomes a.b.FBK, not a.FBK.
        QTest::newRow("win last extension only") << W << "C:\\G\\a.b.fdb"
                                                 << "C:\\G\\backup\\a.b.FBK";
        QTest::newRow("win no extension") << W << "C:\\G\\famille"
                                          << "C:\\G\\backup\\famille.FBK";
        QTest::newRow("win server name") << W << "serveur:C:\\Bases\\x.fdb"
                                         << "";
        QTest::newRow("win alias") << W << "famille"
                                   << "";
        QTest::newRow("posix") << P << "/home/u/Famille.fdb"
                               << "/home/u/backup/Famille.FBK";
        QTest::newRow("posix last extension only") << P << "/g/a.b.fdb"
                                                   << "/g/backup/a.b.FBK";
        QTest::newRow("posix server name") << P << "serveur:/data/x.fdb"
                                           << "";
    }
    void backupName() {
        QFETCH(PathStyle, style);
        QFETCH(QString, database);
        QFETCH(QString, backup);
        QCOMPARE(platform::backupNameFor(database, style), backup);
    }

    // Is the program installed inside the user's profile folder?
    void programInsideProfile_data() {
        QTest::addColumn<PathStyle>("style");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("inside");

        const auto W = PathStyle::Windows;
        const auto P = PathStyle::Posix;
        const QString program = QStringLiteral("C:\\Users\\Élodie\\Outils\\Gardebase\\Gardebase.exe");
        QTest::newRow("win inside") << W << program << "C:\\Users\\Élodie" << true;
        // Here slash and backslash compare as equal in Windows style, unlike in the folder
        // functions, where a slash is no separator.
        QTest::newRow("win profile with a slash appended") << W << program << "C:\\Users\\Élodie/" << true;
        QTest::newRow("win profile with a backslash") << W << program << "C:\\Users\\Élodie\\" << true;
        QTest::newRow("win profile written with slashes") << W << program << "C:/Users/Élodie" << true;
        QTest::newRow("win other case") << W << "c:\\USERS\\ÉLODIE\\Gardebase.exe"
                                        << "C:\\Users\\élodie" << true;
        // These letters lie outside Latin-1, so case folding limited to ASCII or Latin-1 would
        // fail this row.
        QTest::newRow("win other case, Latin Extended-A") << W << "C:\\Users\\Œdipe Łukasz\\Gardebase.exe"
                                                          << "c:\\users\\œdipe łukasz" << true;
        QTest::newRow("win installed elsewhere") << W << "C:\\Program Files (x86)\\Gardebase\\Gardebase.exe"
                                                 << "C:\\Users\\Élodie" << false;
        // A match has to end at a separator: "Élo" begins the text "Élodie" but is another folder.
        QTest::newRow("win profile name is only a prefix") << W << program << "C:\\Users\\Élo" << false;
        // Folding covers case alone; E and É remain two different names.
        QTest::newRow("win other letters stay different") << W << "C:\\Users\\Elodie\\Gardebase.exe"
                                                          << "C:\\Users\\Élodie" << false;
        // An empty text is a prefix of every path, so an unknown profile has to answer false
        // explicitly.
        QTest::newRow("win no profile") << W << program << "" << false;
        QTest::newRow("posix inside") << P << "/home/elodie/outils/Gardebase"
                                      << "/home/elodie" << true;
        QTest::newRow("posix case counts") << P << "/home/elodie/outils/Gardebase"
                                           << "/home/Elodie" << false;
        QTest::newRow("posix prefix only") << P << "/home/elodie2/Gardebase"
                                           << "/home/elodie" << false;
        QTest::newRow("posix backslash is a character") << P << "/home/elodie/Gardebase"
                                                        << "/home\\elodie" << false;
    }
    void programInsideProfile() {
        QFETCH(PathStyle, style);
        QFETCH(QString, program);
        QFETCH(QString, profile);
        QFETCH(bool, inside);
        const auto view = [](const QString& text) {
            // The view borrows the string's buffer, so the string must outlive it; program and
            // profile do, as locals of the slot. The length is passed along, so no terminator is
            // searched for.
            return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        };
        QCOMPARE(platform::pathContainsFolder(view(program), view(profile), style), inside);
    }
};

// No application object is created; a test added here that needs an event loop would need another
// main macro.
QTEST_APPLESS_MAIN(TestPathStyle)
#include "test_pathstyle.moc"
