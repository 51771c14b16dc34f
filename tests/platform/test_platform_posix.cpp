/*
 * Tests what the platform functions return on a POSIX system: where the registry file lies and
 * what is read from it, the user's folders, the program's own path and version, and the read-only
 * state of files. The functions take their locations from environment variables, so the tests
 * point HOME and the XDG variables at a temporary directory through a scope guard, then compare
 * results with paths inside it. Slots ending in _data fill a table, and Qt Test runs the slot of
 * the same name once for each row.
 */
#include "platform/fileattributes.h"
#include "platform/programversion.h"
#include "platform/registry.h"
#include "platform/systemfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::RegistryHive;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old state is saved in the initialisers, before the body changes the variable. A null
    // value removes the variable, while an empty but non-null one would set it to an empty string.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // A variable that was absent is removed again rather than left as an empty string, which is
    // why m_wasSet is kept beside the old value.
    ~ScopedEnv() {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Creates missing parent folders and replaces earlier content. The QFile closes on return, so the
// bytes are on file before the caller's next read.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Keeps the set-user, set-group and sticky bits with the nine permission bits and drops the file
// type; the sticky row of readOnly_data needs the fourth octal digit.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// The class has no fields, so no result passes from one test to the next.
class TestPlatformPosix : public QObject {
    Q_OBJECT

private slots:
    void registryFileLocation_data() {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("expected"); // relative to the temporary home
        QTest::newRow("XDG_CONFIG_HOME") << QByteArray("cfg") << "cfg/Gardebase/registry.reg";
        // A null byte array stands for an unset variable, the case where the location falls back
        // to a folder under HOME.
        QTest::newRow("default") << QByteArray() << ".config/Gardebase/registry.reg";
    }
    void registryFileLocation() {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, expected);
        // Declared before the guards, so it is destroyed after them: the variables are restored
        // first, then the directory is removed.
        QTemporaryDir home;
        const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
        // Null is passed on as null. Sent through filePath it would become the path of the home
        // itself, and the default row would run with the variable set.
        const ScopedEnv configEnv("XDG_CONFIG_HOME", configHome.isNull()
                                                         ? QByteArray()
                                                         : QFile::encodeName(home.filePath(configHome)));
        QCOMPARE(platform::registryFilePath(), home.filePath(expected));
    }

    // The keys the program reads, as the Registry Editor exports them on Windows.
    void registryReadThroughFile() {
        QTemporaryDir config;
        const ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString regPath = config.filePath(QStringLiteral("Gardebase/registry.reg"));

        // There is no file yet, and this must read as an absent key rather than as an error.
        QVERIFY(!platform::registryKeyExists(RegistryHive::CurrentUser,
                                             QStringLiteral("\\SOFTWARE\\Lignorama\\Path")));

        // Backslashes are doubled twice, once for C++ and once for the file format: four in this
        // source are two in the file and one in the value read back.
        QVERIFY(writeFile(regPath,
                          QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n"
                                         "\"PathFileNameBdd\"=\"C:\\\\Généalogie\\\\Famille.fdb\"\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Settings]\r\n"
                                         "\"NomBase0\"=\"C:\\\\Bases\\\\A.fdb\"\r\n"
                                         "\"NomBase1\"=dword:00000001\r\n\r\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird "
                                         "Server\\Instances]\r\n"
                                         "\"DefaultInstance\"=\"C:\\\\Program Files\\\\Firebird\\\\\"\r\n")
                              .toUtf8()));

        // Paths are asked with a leading backslash here and without one for the Firebird key
        // below; both forms must be found.
        QVERIFY(platform::registryKeyExists(RegistryHive::CurrentUser,
                                            QStringLiteral("\\SOFTWARE\\Lignorama\\Path")));
        QCOMPARE(platform::readRegistryString(RegistryHive::CurrentUser,
                                              QStringLiteral("\\SOFTWARE\\Lignorama\\Path"),
                                              QStringLiteral("PathFileNameBdd")),
                 QStringLiteral("C:\\Généalogie\\Famille.fdb"));
        QCOMPARE(platform::readRegistryString(RegistryHive::CurrentUser,
                                              QStringLiteral("\\SOFTWARE\\Lignorama\\Settings"),
                                              QStringLiteral("NomBase0")),
                 QStringLiteral("C:\\Bases\\A.fdb"));
        // NomBase1 exists but holds a number, so reading it as a string gives no value.
        QVERIFY(!platform::readRegistryString(RegistryHive::CurrentUser,
                                              QStringLiteral("\\SOFTWARE\\Lignorama\\Settings"),
                                              QStringLiteral("NomBase1")));
        QCOMPARE(platform::readRegistryString(
                     RegistryHive::LocalMachine,
                     QStringLiteral("SOFTWARE\\Firebird Project\\Firebird Server\\Instances"),
                     QStringLiteral("DefaultInstance")),
                 QStringLiteral("C:\\Program Files\\Firebird\\"));
        // The same path under the other hive finds nothing: the hive is part of the key.
        QVERIFY(!platform::readRegistryString(
            RegistryHive::CurrentUser,
            QStringLiteral("SOFTWARE\\Firebird Project\\Firebird Server\\Instances"),
            QStringLiteral("DefaultInstance")));

        // The file is read again at every call.
        QVERIFY(writeFile(regPath, "REGEDIT4\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Lignorama\\Path]\r\n"
                                   "\"PathFileNameBdd\"=\"D:\\\\Autre.fdb\"\r\n"));
        QCOMPARE(platform::readRegistryString(RegistryHive::CurrentUser,
                                              QStringLiteral("\\SOFTWARE\\Lignorama\\Path"),
                                              QStringLiteral("PathFileNameBdd")),
                 QStringLiteral("D:\\Autre.fdb"));
        // Settings was only in the first content, so finding it here would mean that old data was
        // kept.
        QVERIFY(!platform::registryKeyExists(RegistryHive::CurrentUser,
                                             QStringLiteral("\\SOFTWARE\\Lignorama\\Settings")));
    }

    void userFolders_data() {
        QTest::addColumn<QByteArray>("dataHome"); // relative to the temporary home
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_DATA_HOME") << QByteArray("data") << "data";
        // The slash at the end of the variable must not reach the returned folder.
        QTest::newRow("XDG_DATA_HOME with trailing slash") << QByteArray("data/") << "data";
        QTest::newRow("default") << QByteArray() << ".local/share";
    }
    void userFolders() {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const ScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
        const ScopedEnv dataEnv("XDG_DATA_HOME", dataHome.isNull()
                                                     ? QByteArray()
                                                     : QFile::encodeName(home.path()) + "/" + dataHome);
        QCOMPARE(platform::userProfileFolder(), home.path());
        QCOMPARE(platform::localAppDataFolder(), home.filePath(expected));
    }

    // The folder ends with a slash, so a file name can be appended to it directly. The name
    // compared here is that of the test executable and must follow it if it is renamed.
    void programLocation() {
        const QString file = platform::programFilePath();
        const QString folder = platform::programFolder();
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("test_platform_posix"));
        QVERIFY(folder.endsWith(QLatin1Char('/')));
        QCOMPARE(folder + QFileInfo(file).fileName(), file);
    }

    // Modes are octal. Clearing adds the owner's write bit, 0200, and leaves the others alone:
    // 0551 becomes 0751, and 01466 becomes 01666 with its sticky bit kept.
    void readOnly_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("modeAfterClear");
        QTest::newRow("r--r--r--") << 0444 << true << 0644;
        QTest::newRow("r--------") << 0400 << true << 0600;
        QTest::newRow("r-xr-x--x") << 0551 << true << 0751;
        // Group and others may write here, yet the file counts as read-only: the owner's bit
        // decides.
        QTest::newRow("r--rw-rw- sticky") << 01466 << true << 01666;
        QTest::newRow("rw-r----- already writable") << 0640 << false << 0640;
        QTest::newRow("-w------- write only") << 0200 << false << 0200;
    }
    void readOnly() {
        QFETCH(int, mode);
        QFETCH(bool, readOnly);
        QFETCH(int, modeAfterClear);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Famille.fdb"));
        QVERIFY(writeFile(path, "data"));
        // The mode is set after the content is written, since most rows take away the right to
        // open the file for writing.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        QCOMPARE(platform::isReadOnly(path), readOnly);
        // Clearing also succeeds on a file that is already writable, as the last two rows show.
        QVERIFY(platform::clearReadOnly(path));
        QCOMPARE(int(modeOf(path)), modeAfterClear);
        QVERIFY(!platform::isReadOnly(path));
    }
    // A missing file is not read-only, but clearing it fails, and the attempt must not create it.
    void readOnlyOfMissingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("absent.fdb"));
        QVERIFY(!platform::isReadOnly(path));
        QVERIFY(!platform::clearReadOnly(path));
        QVERIFY(!QFileInfo::exists(path));
    }

    // These numbers must change together with the program's version. The QVERIFY leaves the test
    // when there is no version, so the optional is not dereferenced empty.
    void programVersionIsTheBuiltOne() {
        const std::optional<platform::FileVersion> version = platform::programFileVersion();
        QVERIFY(version);
        QCOMPARE(version->major, 1);
        QCOMPARE(version->minor, 0);
        QCOMPARE(version->release, 0);
        QCOMPARE(version->build, 0);
    }
};

// A test class defined in a .cpp file needs its generated .moc included after it, or the Q_OBJECT
// code is not linked.
QTEST_GUILESS_MAIN(TestPlatformPosix)
#include "test_platform_posix.moc"
