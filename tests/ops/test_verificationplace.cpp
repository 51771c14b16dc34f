// Where the verification restores its test database: in a memory-backed folder (a tmpfs the test
// mounts) only when it has room for twice the database, else in the temporary folder, which a
// set TMPDIR always chooses.
#include "ops/backupverification.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestVerificationPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_temporary = qEnvironmentVariable("TMPDIR");
    }

    void cleanup() {
        if (!m_mounted.isEmpty())
            QVERIFY(run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mounted}));
        m_mounted.clear();
        if (m_temporary.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_temporary.toLocal8Bit());
    }

    void place_data() {
        QTest::addColumn<QString>("memory");  // "tmpfs:<size>", "folder" (on the disk), "absent"
        QTest::addColumn<qint64>("backupMb"); // the backup's size
        QTest::addColumn<bool>("tmpdirSet");  // TMPDIR set by the user
        QTest::addColumn<bool>("inMemory");   // the memory folder chosen
        QTest::newRow("room for twice the database") << "tmpfs:1g" << qint64(20) << false << true;
        QTest::newRow("too small a tmpfs is never filled") << "tmpfs:1g" << qint64(150) << false << false;
        QTest::newRow("TMPDIR chosen by the user") << "tmpfs:1g" << qint64(20) << true << false;
        QTest::newRow("a folder on the disk") << "folder" << qint64(20) << false << false;
        QTest::newRow("no memory folder") << "absent" << qint64(20) << false << false;
    }
    void place() {
        QFETCH(QString, memory);
        QFETCH(qint64, backupMb);
        QFETCH(bool, tmpdirSet);
        QFETCH(bool, inMemory);
        // A folder of its own for each row: the absent one is not left by another.
        const QString folder = m_home.filePath(QStringLiteral("memoire-%1").arg(++m_rows));
        if (memory.startsWith(QLatin1String("tmpfs:"))) {
            if (::geteuid() != 0)
                QSKIP("Monter un système de fichiers demande les droits de root ici.");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(
                run(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + memory.mid(6), QStringLiteral("gardebase-essai"), folder}));
            m_mounted = folder;
        } else if (memory == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(folder));
        }
        // Its size alone counts: a sparse file stands for it.
        const QString backup = m_home.filePath(QStringLiteral("famille.fbk"));
        QFile file(backup);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(backupMb * 1024 * 1024));
        file.close();
        const QString chosenTemporary = m_home.filePath(QStringLiteral("temporaire"));
        QVERIFY(QDir().mkpath(chosenTemporary));
        if (tmpdirSet)
            qputenv("TMPDIR", chosenTemporary.toLocal8Bit());
        else
            qunsetenv("TMPDIR");
        if (!tmpdirSet && QStorageInfo(QDir::tempPath()).fileSystemType() == "tmpfs")
            QSKIP("Le dossier temporaire de ce système est déjà en mémoire.");
        const QString place = backupverification::testDatabasePlace(backup, folder);
        QCOMPARE(place, inMemory ? folder : QDir::tempPath());
        if (tmpdirSet)
            QCOMPARE(QDir(place).canonicalPath(), QDir(chosenTemporary).canonicalPath());
    }

private:
    QTemporaryDir m_home;
    QString m_temporary;
    QString m_mounted;
    int m_rows = 0;
};

QTEST_GUILESS_MAIN(TestVerificationPlace)
#include "test_verificationplace.moc"
