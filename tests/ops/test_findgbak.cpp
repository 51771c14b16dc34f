/*
 * Checks where FindGbak looks for gbak and in which order: the folder of the registered Firebird
 * instance first, then the program's own folder, then the bare name "gbak". Each test builds a
 * Machine, which points XDG_CONFIG_HOME into a temporary folder, so a registry file of the real
 * user plays no part. The test then places empty gbak files, writes the registry and compares the
 * result. The Machine must stay alive during the call to FindGbak, because its destructor puts the
 * variable back and its folder goes with it.
 */
#include "ops/findgbak.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opening a file for writing does not create its parent folders, so they are made first. The file
// stays empty: being there is enough for the search. A failed QVERIFY leaves only this helper, not
// the test that called it.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Where the program lives, where a Firebird server is installed, and the registry file,
// all inside one temporary folder.
class Machine {
public:
    // The environment belongs to the whole process, so the old value is saved before it is
    // replaced, and two Machines should not overlap.
    Machine() {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        QDir().mkpath(programFolder());
    }
    ~Machine() { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    // Joins plain text and does not tidy it. A trailing slash is kept, which the callers need:
    // they append "gbak" straight to programFolder().
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString programFolder() const { return path(QStringLiteral("program/")); }

    // A null string writes the key without its DefaultInstance value, which is a different case
    // from having no registry file. Any other string is written as it stands, with or without a
    // trailing slash.
    void registerInstance(const QString& defaultInstance) {
        const QString regPath = path(QStringLiteral("config/Gardebase/registry.reg"));
        QDir().mkpath(QFileInfo(regPath).absolutePath());
        QFile file(regPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\"
                                      "Instances]\r\n");
        if (!defaultInstance.isNull())
            text += QStringLiteral("\"DefaultInstance\"=\"%1\"\r\n").arg(defaultInstance);
        file.write(text.toUtf8());
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
};

} // namespace

class TestFindGbak : public QObject {
    Q_OBJECT

private slots:
    void search_data() {
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<QString>("instanceValue"); // relative to the machine folder; null: no value
        QTest::addColumn<QString>("installedGbak"); // relative to the machine folder; empty: none
        QTest::addColumn<QString>("expected");      // "beside", "bare" or relative to the machine folder

        QTest::newRow("nowhere") << false << QString() << QString() << "bare";
        QTest::newRow("beside the program only") << true << QString() << QString() << "beside";
        // Both files exist in this row, so it fixes the order: the registered instance comes
        // before the program folder.
        QTest::newRow("registered instance wins over the program folder") << true << "firebird/"
                                                                          << "firebird/bin/gbak"
                                                                          << "firebird/bin/gbak";
        QTest::newRow("registered instance alone") << false << "firebird/"
                                                   << "firebird/bin/gbak"
                                                   << "firebird/bin/gbak";
        // The value is joined to "bin/gbak" without adding a slash: "firebird" gives
        // "firebirdbin/gbak", which does not exist here, so the search moves on to the program
        // folder.
        QTest::newRow("value without trailing separator names another folder") << true << "firebird"
                                                                               << "firebird/bin/gbak"
                                                                               << "beside";
        QTest::newRow("value without trailing separator, taken literally") << false << "firebird"
                                                                           << "firebirdbin/gbak"
                                                                           << "firebirdbin/gbak";
        // A registered folder is not enough; without gbak in it the next place is tried.
        QTest::newRow("registered instance without gbak") << true << "firebird/" << QString() << "beside";
        QTest::newRow("key without the value") << false << QString() << "firebird/bin/gbak"
                                               << "bare";
    }
    void search() {
        QFETCH(bool, besideProgram);
        QFETCH(QString, instanceValue);
        QFETCH(QString, installedGbak);
        QFETCH(QString, expected);

        Machine machine;
        if (besideProgram)
            touch(machine.programFolder() + QStringLiteral("gbak"));
        if (!installedGbak.isEmpty())
            touch(machine.path(installedGbak));
        // The null check comes before path(), which would turn a null value into the machine
        // folder itself and so register an instance.
        machine.registerInstance(instanceValue.isNull() ? QString() : machine.path(instanceValue));

        QString wanted;
        if (expected == QLatin1String("bare"))
            wanted = QStringLiteral("gbak");
        else if (expected == QLatin1String("beside"))
            wanted = machine.programFolder() + QStringLiteral("gbak");
        else
            wanted = machine.path(expected);
        QCOMPARE(FindGbak(machine.programFolder()), wanted);
    }

    // registerInstance is not called, so even the folder of the registry file is missing.
    void noRegistryFileAtAll() {
        Machine machine;
        QCOMPARE(FindGbak(machine.programFolder()), QStringLiteral("gbak"));
    }
};

QTEST_GUILESS_MAIN(TestFindGbak)
#include "test_findgbak.moc"
