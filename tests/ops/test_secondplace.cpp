// The copy of a good backup to a second place, on real file systems that the test mounts and
// takes away: a copy is there only once read back whole; a full, read-only, absent, stalled or
// removed place leaves nothing under the copy's name and the older copy untouched; the place is
// found by its disk, never written on another disk mounted at its path.
#include "localdb/stoprequest.h"
#include "ops/backuprecord.h"
#include "ops/secondplace.h"
#include "ops/secondplacecopy.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using testfiles::filesIn;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The copy helper this test process started (the children of its main thread).
pid_t childOfThisProcess() {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(::getpid()));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pids = children.readAll().trimmed().split(' ');
    return pids.isEmpty() ? 0 : pid_t(pids.last().toInt());
}

} // namespace

class TestSecondPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!secondplacecopy::helperProgram().isEmpty(), "gardebase-copy is built beside the tests");
        QVERIFY(m_home.isValid());
        // A backup of several pieces, with its record.
        m_backup = m_home.filePath(QStringLiteral("Famille « été ».FBK"));
        // Large enough that the helper is still at work when the first piece is said: the tests
        // that pause it or take its disk away act then.
        QByteArray bytes(48 * 1024 * 1024 + 123, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        writeFile(m_backup, bytes);
        backuprecord::Record record;
        record.made = QDateTime::currentDateTime();
        record.size = bytes.size();
        record.sha256 = backuprecord::sha256Of(m_backup);
        QCOMPARE(backuprecord::write(m_backup, record), QString());
        m_canMount =
            ::geteuid() == 0 && mount(QStringLiteral("size=1m"), m_home.filePath(QStringLiteral("essai")));
        if (m_canMount)
            unmount(m_home.filePath(QStringLiteral("essai")));
    }

    void cleanup() {
        for (const QString& point : std::as_const(m_mounted))
            run(QStringLiteral("umount"), {QStringLiteral("-l"), point});
        m_mounted.clear();
    }

    // Where the place is, among the volumes mounted now.
    void found_data() {
        QTest::addColumn<QString>("remembered");     // "<id>@<root>" or "" (no disk known)
        QTest::addColumn<QStringList>("mounted");    // "<id>@<root>"
        QTest::addColumn<QString>("expectedFolder"); // relative to the test folder; "" none
        QTest::addColumn<QString>("reason");
        QTest::newRow("no disk known, folder there") << "" << QStringList() << "usb/Gardebase"
                                                     << "";
        QTest::newRow("its disk where it was") << "A@usb" << QStringList{"A@usb"} << "usb/Gardebase"
                                               << "";
        QTest::newRow("its disk mounted elsewhere") << "A@usb" << QStringList{"A@autre"} << "autre/Gardebase"
                                                    << "";
        QTest::newRow("another disk at its place")
            << "A@usb" << QStringList{"B@usb"} << ""
            << "un autre disque que « SAUVEGARDES » est branché à sa place";
        QTest::newRow("its disk not there") << "A@usb" << QStringList{"B@autre"} << ""
                                            << "le disque « SAUVEGARDES » n'est pas branché";
        QTest::newRow("its disk there, the folder gone") << "A@vide" << QStringList{"A@vide"} << ""
                                                         << "est branché, mais le dossier";
    }
    void found() {
        QFETCH(QString, remembered);
        QFETCH(QStringList, mounted);
        QFETCH(QString, expectedFolder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        for (const char* folder : {"usb/Gardebase", "autre/Gardebase", "vide"})
            QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
        const auto volume = [&](const QString& text) {
            const QStringList parts = text.split('@');
            return platform::Volume{dir.filePath(parts.at(1)), QString(), parts.at(0)};
        };
        secondplace::Place place;
        place.folder = dir.filePath(remembered.endsWith("vide") ? "vide/Gardebase" : "usb/Gardebase");
        if (!remembered.isEmpty()) {
            const platform::Volume disk = volume(remembered);
            place.volumeId = disk.id;
            place.volumeRoot = disk.root;
            place.volumeName = QStringLiteral("SAUVEGARDES");
        }
        QList<platform::Volume> volumes;
        for (const QString& text : mounted)
            volumes << volume(text);
        const secondplace::Found where = secondplace::find(place, volumes);
        QCOMPARE(where.folder, expectedFolder.isEmpty() ? QString() : dir.filePath(expectedFolder));
        QVERIFY2(where.reason.contains(reason), qPrintable(where.reason));
        QCOMPARE(where.reason.isEmpty(), reason.isEmpty());
    }

    // A copy is made only whole and read back; a place that cannot take it keeps its older
    // copy as it was and nothing under a temporary name.
    void copiedOrRefused_data() {
        QTest::addColumn<QString>("options"); // tmpfs options; "" no mount, the folder is missing
        QTest::addColumn<QString>("reason");
        QTest::newRow("copied") << "size=160m"
                                << "";
        QTest::newRow("full") << "size=4m"
                              << "plus assez de place dans";
        QTest::newRow("read only") << "size=160m,ro"
                                   << "est en lecture seule";
        QTest::newRow("not there") << ""
                                   << "n'est pas accessible (disque débranché ou partage absent ?)";
    }
    void copiedOrRefused() {
        QFETCH(QString, options);
        QFETCH(QString, reason);
        const QString usb =
            m_home.filePath(options.isEmpty() ? QStringLiteral("absent") : QStringLiteral("usb"));
        const QString destination = QDir(usb).filePath(QFileInfo(m_backup).fileName());
        if (!options.isEmpty()) {
            if (!m_canMount)
                QSKIP("Monter un système de fichiers demande les droits de root ici.");
            QVERIFY(mount(QStringLiteral("size=160m"), usb));
            writeFile(destination, "la copie d'avant");
            if (options != QLatin1String("size=160m")) {
                unmount(usb);
                QVERIFY(mount(options, usb));
                if (!options.contains(QLatin1String("ro")))
                    writeFile(destination, "la copie d'avant");
            }
        }
        QStringList lines;
        secondplace::Place place = secondplace::placeFor(usb);
        place.keep = datedcopies::Keeping::newest(3);
        const secondplacecopy::Result result = secondplacecopy::copy(
            m_backup, place, true, nullptr, [&](const QString& line) { lines << line; });
        QCOMPARE(result.copied, reason.isEmpty());
        if (reason.isEmpty()) {
            QCOMPARE(readFile(destination), readFile(m_backup));
            QCOMPARE(readFile(backuprecord::recordPath(destination)),
                     readFile(backuprecord::recordPath(m_backup)));
            QCOMPARE(QFileInfo(destination).lastModified(), QFileInfo(m_backup).lastModified());
            QVERIFY2(lines.filter(QStringLiteral("Copie vérifiée sur le dossier ")).size() == 1,
                     qPrintable(lines.join(" / ")));
            // The copy before keeps its date there, as at home.
            QCOMPARE(filesIn(usb).filter(QStringLiteral("_20")).size(), 1);
        } else {
            QVERIFY2(result.summary.contains(reason), qPrintable(result.summary));
            QVERIFY2(lines.last().endsWith(QStringLiteral("La sauvegarde elle-même est bonne.")),
                     qPrintable(lines.last()));
            if (!options.isEmpty()) {
                QCOMPARE(readFile(destination), options.contains(QLatin1String("ro"))
                                                    ? QByteArray()
                                                    : QByteArray("la copie d'avant"));
                QCOMPARE(filesIn(usb), options.contains(QLatin1String("ro"))
                                           ? QStringList()
                                           : QStringList{QFileInfo(destination).fileName()});
            }
        }
    }

    // The backup's own folder, by whatever name, is no second place: nothing is written.
    void backupsOwnFolderIsRefused() {
        const QString link = m_home.filePath(QStringLiteral("lien"));
        QVERIFY(QFile::link(m_home.path(), link));
        const QStringList before = filesIn(m_home.path());
        const QByteArray bytes = readFile(m_backup);
        const secondplacecopy::Result result = secondplacecopy::copy(m_backup, secondplace::placeFor(link),
                                                                     true, nullptr, [](const QString&) {});
        QVERIFY(!result.copied);
        QVERIFY2(result.summary.contains(QStringLiteral("est le dossier de la sauvegarde elle-même")),
                 qPrintable(result.summary));
        QCOMPARE(filesIn(m_home.path()), before);
        QCOMPARE(readFile(m_backup), bytes);
        QVERIFY(QFile::remove(link));
    }

    // A place that stops answering in the middle of a copy (its helper paused, as a write to a
    // share gone away would hold it) is given up once nothing moves: nothing under the copy's
    // name, the older copy as it was, the temporary file taken away.
    void stalledPlaceIsGivenUp() {
        if (!m_canMount)
            QSKIP("Monter un système de fichiers demande les droits de root ici.");
        const QString usb = m_home.filePath(QStringLiteral("usb"));
        QVERIFY(mount(QStringLiteral("size=160m"), usb));
        const QString destination = QDir(usb).filePath(QFileInfo(m_backup).fileName());
        writeFile(destination, "la copie d'avant");
        pid_t paused = 0;
        const secondplacecopy::Result result = secondplacecopy::copy(
            m_backup, secondplace::placeFor(usb), true, nullptr, [](const QString&) {},
            [&](qint64, qint64) {
                if (paused == 0 && (paused = childOfThisProcess()) > 0)
                    ::kill(paused, SIGSTOP);
            },
            1000);
        QVERIFY(paused > 0);
        QVERIFY(!result.copied);
        QVERIFY2(result.summary.contains(QStringLiteral("ne répond plus depuis 1 s")),
                 qPrintable(result.summary));
        QCOMPARE(readFile(destination), QByteArray("la copie d'avant"));
        QCOMPARE(filesIn(usb), QStringList{QFileInfo(destination).fileName()});
    }

    // "Arrêter" during the copy ends the copy alone: nothing under its name, the older copy as
    // it was, nothing left under a temporary name.
    void stoppedCopy() {
        const QString usb = m_home.filePath(QStringLiteral("arret"));
        QVERIFY(QDir().mkpath(usb));
        const QString destination = QDir(usb).filePath(QFileInfo(m_backup).fileName());
        writeFile(destination, "la copie d'avant");
        StopRequest stop;
        const secondplacecopy::Result result = secondplacecopy::copy(
            m_backup, secondplace::placeFor(usb), true, &stop, [](const QString&) {},
            [&](qint64, qint64) { stop.raise(); });
        QVERIFY(!result.copied);
        QCOMPARE(result.summary, QStringLiteral("non faite : arrêtée par l'utilisateur"));
        QCOMPARE(readFile(destination), QByteArray("la copie d'avant"));
        QCOMPARE(filesIn(usb), QStringList{QFileInfo(destination).fileName()});
    }

    // A disk taken away during the copy takes the copy with it: never reported as made.
    void diskRemovedDuringCopy() {
        if (!m_canMount)
            QSKIP("Monter un système de fichiers demande les droits de root ici.");
        const QString usb = m_home.filePath(QStringLiteral("usb"));
        QVERIFY(mount(QStringLiteral("size=160m"), usb));
        bool removed = false;
        const secondplacecopy::Result result = secondplacecopy::copy(
            m_backup, secondplace::placeFor(usb), true, nullptr, [](const QString&) {},
            [&](qint64, qint64) {
                if (removed)
                    return;
                removed = true;
                const pid_t helper = childOfThisProcess();
                if (helper > 0)
                    ::kill(helper, SIGSTOP);
                unmount(usb);
                if (helper > 0)
                    ::kill(helper, SIGCONT);
            });
        QVERIFY(removed);
        QVERIFY(!result.copied);
        QVERIFY2(result.summary.contains(QStringLiteral("le disque a-t-il été retiré pendant la copie ?")),
                 qPrintable(result.summary));
        QCOMPARE(filesIn(usb), QStringList());
    }

    // The place is its disk: the same disk mounted elsewhere is found again, another disk at its
    // path is never written to.
    void theRightDisk() {
        if (!m_canMount)
            QSKIP("Monter un système de fichiers demande les droits de root ici.");
        const QString usb = m_home.filePath(QStringLiteral("usb"));
        const QString elsewhere = m_home.filePath(QStringLiteral("ailleurs"));
        QVERIFY(mount(QStringLiteral("size=160m"), usb));
        QVERIFY(QDir(usb).mkdir(QStringLiteral("Gardebase")));
        const secondplace::Place place =
            secondplace::placeFor(QDir(usb).filePath(QStringLiteral("Gardebase")));
        QVERIFY(!place.volumeId.isEmpty());

        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(run(QStringLiteral("mount"), {QStringLiteral("--move"), usb, elsewhere}));
        m_mounted.removeOne(usb);
        m_mounted << elsewhere;
        QVERIFY(mount(QStringLiteral("size=160m"), usb));
        QVERIFY(QDir(usb).mkdir(QStringLiteral("Gardebase")));

        const secondplacecopy::Result found =
            secondplacecopy::copy(m_backup, place, true, nullptr, [](const QString&) {});
        QVERIFY2(found.copied, qPrintable(found.summary));
        QCOMPARE(QFileInfo(found.where).absolutePath(),
                 QDir(elsewhere).filePath(QStringLiteral("Gardebase")));
        QCOMPARE(filesIn(QDir(usb).filePath(QStringLiteral("Gardebase"))), QStringList());

        unmount(elsewhere);
        const secondplacecopy::Result refused =
            secondplacecopy::copy(m_backup, place, true, nullptr, [](const QString&) {});
        QVERIFY(!refused.copied);
        QVERIFY2(refused.summary.contains(QStringLiteral("est branché à sa place")),
                 qPrintable(refused.summary));
        QCOMPARE(filesIn(QDir(usb).filePath(QStringLiteral("Gardebase"))), QStringList());
    }

private:
    bool mount(const QString& options, const QString& point) {
        if (!QDir().mkpath(point))
            return false;
        if (!run(QStringLiteral("mount"),
                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                  QStringLiteral("gardebase-essai"), point}))
            return false;
        m_mounted << point;
        return true;
    }
    void unmount(const QString& point) {
        QVERIFY(run(QStringLiteral("umount"), {QStringLiteral("-l"), point}));
        m_mounted.removeOne(point);
    }

    QTemporaryDir m_home;
    QString m_backup;
    QStringList m_mounted;
    bool m_canMount = false;
};

QTEST_GUILESS_MAIN(TestSecondPlace)
#include "test_secondplace.moc"
