// The runs that nobody watches tell the user on the desktop: the automatic backup when it fails,
// the check at login when backups have stopped. Through a real private session bus, with a
// stand-in notification service that speaks the real org.freedesktop.Notifications interface and
// records what it receives; the built program started as the system's scheduler or the session
// would start it.
#include "app/automaticrun.h"
#include "app/commandline.h"
#include "app/desktopnotification.h"
#include "ops/automaticbackup.h"
#include "ops/backuprecord.h"
#include "ops/failurereason.h"
#include "ops/schedule.h"
#include "settings/settingsfile.h"
#include "tests/support/fbfixtures.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");

// A bus of the test's own, as a desktop session has: nothing can be activated on it.
class PrivateBus {
public:
    // Leaves the address empty if the configuration can't be written, or incomplete if the daemon
    // doesn't answer. Nothing is thrown, so the caller has to look at address() before using the
    // bus, as initTestCase() does.
    explicit PrivateBus(const QString& folder) {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(folder) +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        // Closing writes out what QFile still buffers; the daemon started next would otherwise
        // read an incomplete configuration.
        file.close();
        // With --nofork the daemon stays the direct child of m_daemon, so that the destructor's
        // kill() reaches it. With --print-address it writes on its standard output the address it
        // really listens on, since the configuration gives just a folder.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        // The address may come in several pieces, and the newline marks its end. The loop also
        // ends when 30 seconds pass without output or when the daemon exits.
        while (m_daemon.waitForReadyRead(30 * 1000)) {
            m_address += QString::fromUtf8(m_daemon.readAllStandardOutput());
            if (m_address.endsWith(QLatin1Char('\n')))
                break;
        }
        // The newline must not stay: the address is handed on as it is, in an environment variable
        // and to connectToBus().
        m_address = m_address.trimmed();
    }
    ~PrivateBus() {
        m_daemon.kill();
        // Waits for the end of the process, so that QProcess isn't destroyed with its child still
        // running.
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// One call of Notify, its fields in the order of the call's arguments. Notify fills it by
// position, so moving a field here means changing the list there too.
struct Received {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

// The desktop's notification service, as far as a program that notifies can tell: it records
// each notification and answers as told, as the user would, once the call is answered.
class StandInService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // What follows the answer to Notify: Click sends the action and then the closing, Close sends
    // the closing alone, Nothing leaves the caller to its own time limit.
    enum class Then { Click, Close, Nothing };

    StandInService(const QString& address, Then then)
        : m_name(QStringLiteral("stand-in-%1").arg(++s_count)),
          m_bus(QDBusConnection::connectToBus(address, m_name)), m_then(then) {
        m_registered = m_bus.registerObject(ObjectPath, this, QDBusConnection::ExportAllSlots) &&
                       m_bus.registerService(Service);
    }
    ~StandInService() override {
        m_bus.unregisterService(Service);
        m_bus.unregisterObject(ObjectPath);
        QDBusConnection::disconnectFromBus(m_name);
    }
    bool registered() const { return m_registered; }
    // Filled by Notify while this process's event loop turns, in order of arrival. The tests read
    // it once the run or the direct call is over.
    QList<Received> received;

public slots:
    // QtDBus derives the D-Bus signature from these parameter types and exports the slot under the
    // interface named in Q_CLASSINFO. Changing a type or the order would keep the program's
    // standard call from reaching it.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expireTimeout) {
        received.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        const uint id = uint(received.size()) + 40;
        QTimer::singleShot(0, this, [this, id] {
            if (m_then == Then::Click)
                emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
            // After a click both signals go out, the action first, so a program that stops
            // listening at the closing has already heard of the click. The second argument is the
            // reason for closing: 2 for a dismissal by the user, 1 for an expiry.
            if (m_then != Then::Nothing)
                emitSignal(QStringLiteral("NotificationClosed"), {id, uint(m_then == Then::Click ? 2 : 1)});
        });
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // QtDBus sends the return value as the first output and the reference parameters after it,
    // which gives the four strings of the standard call in their order: name, vendor, version,
    // specification version.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Gardebase tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }
    // Answers for whatever id it is given and leaves received as it was, so a closed notification
    // still counts in the tests.
    void CloseNotification(uint id) { emitSignal(QStringLiteral("NotificationClosed"), {id, uint(3)}); }

private:
    // The bus name and the interface name are the same text, so Service serves here as the
    // interface. The type held in each QVariant decides the signature of the signal, which is why
    // callers pass uint and not int.
    void emitSignal(const QString& name, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(ObjectPath, Service, name);
        message.setArguments(arguments);
        m_bus.send(message);
    }

    static inline int s_count = 0;
    QString m_name;
    QDBusConnection m_bus;
    Then m_then;
    bool m_registered = false;
};

// How a run of the program ended. An exit code of -1 stands for a run that crashed or was killed
// at the time limit, and equals none of the codes the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// A file that can't be opened gives the same empty result as an empty one; lastRun() then yields
// an empty object and the comparisons made with it fail.
QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// setFileTime() needs an open file. ReadWrite keeps the content, where WriteOnly alone would empty
// the file.
bool setModified(const QString& name, const QDateTime& when) {
    QFile file(name);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the tests, and a failed check here keeps them from running. The bus has to
    // be up before its address goes into the environment, and the database has to exist before it
    // is backed up.
    void initTestCase() {
        QVERIFY(m_busFolder.isValid());
        m_bus = std::make_unique<PrivateBus>(m_busFolder.path());
        // An empty or partial address, the sign that the daemon didn't start, stops everything
        // here instead of showing up later as missing notifications.
        QVERIFY2(m_bus->address().startsWith(QStringLiteral("unix:")), qPrintable(m_bus->address()));
        // This process's own notifications go to the private bus too, and its settings to a
        // folder of its own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        QVERIFY(m_ownData.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_ownData.path()));
        QVERIFY(m_source.isValid());
        m_database = m_source.filePath(QStringLiteral("Famille.fdb"));
        // The fixtures answer with an empty text when all went well; otherwise the comparison
        // prints what they returned.
        QCOMPARE(fixtures::createLignoramaDatabase(m_database), QString());
        // Made once by a real backup, then copied by the tests that need a valid file at some age,
        // which spares them a new backup per row.
        m_goodBackup = m_source.filePath(QStringLiteral("Famille.FBK"));
        QCOMPARE(fixtures::gbakBackup(m_database, m_goodBackup), QString());
    }

    // Runs before each row. Replacing m_home deletes the previous folder, so settings, backups and
    // a kept outcome don't pass from one row to the next. settingsFolder() is derived from m_home
    // and so has to be asked after it is replaced.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(settingsFolder()));
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("runtime"))));
    }

    // A scheduled run that fails (its database is gone) keeps its outcome and tells the user, in
    // French; one that succeeds keeps its outcome and says nothing on the desktop.
    void automaticRun_data() {
        QTest::addColumn<bool>("databaseThere");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("notifications");
        QTest::newRow("échec") << false << 1 << QStringLiteral("echec") << 1;
        QTest::newRow("réussie") << true << 0 << QStringLiteral("reussie") << 0;
    }
    void automaticRun() {
        QFETCH(bool, databaseThere);
        QFETCH(int, exitCode);
        QFETCH(QString, outcome);
        QFETCH(int, notifications);
        // Close answers straight away, so the run isn't held up waiting for a user.
        StandInService service(m_bus->address(), StandInService::Then::Close);
        QVERIFY(service.registered());
        const QString database = databaseThere ? m_database : m_home->filePath(QStringLiteral("absente.fdb"));
        // The folder sauvegardes isn't made here, so the successful row passes only if the run
        // copes with its absence.
        const QString backup = m_home->filePath(QStringLiteral("sauvegardes/Famille.FBK"));

        const Run run = gardebase(scheduledArguments(database, backup), busEnvironment());
        // QVERIFY2 rather than QCOMPARE, so that a wrong exit code shows everything the program
        // printed.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        const QJsonObject last = lastRun();
        QCOMPARE(last.value(QStringLiteral("outcome")).toString(), outcome);
        QCOMPARE(last.value(QStringLiteral("database")).toString(), database);
        QCOMPARE(last.value(QStringLiteral("backupFile")).toString(), backup);
        QCOMPARE(service.received.size(), notifications);
        // The text of a success goes on with values that change from run to run, so its beginning
        // alone is compared.
        if (databaseThere) {
            QVERIFY2(last.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("✔ Fichier : ")),
                     qPrintable(last.value(QStringLiteral("text")).toString()));
            return;
        }
        // Taken from the program's own table of reasons: rewording a reason there needs no change
        // here, while the sentences around it are fixed below.
        const QString reason = failurereason::frenchText(failurereason::Cause::DatabaseMissing,
                                                         failurereason::Operation::Backup);
        QCOMPARE(last.value(QStringLiteral("text")).toString(), QStringLiteral("✖ Erreur : ") + reason);
        // The count was compared with 1 above, and a failed comparison leaves the test, so first()
        // has an element to give.
        const Received& shown = service.received.first();
        QCOMPARE(shown.appName, QStringLiteral("Gardebase"));
        QCOMPARE(shown.appIcon, QStringLiteral("gardebase"));
        QCOMPARE(shown.summary, QStringLiteral("La sauvegarde automatique a échoué"));
        QCOMPARE(shown.body, reason + QStringLiteral("\nOuvrez Gardebase pour faire une sauvegarde."));
        QVERIFY(shown.actions.size() == 2 && shown.actions.first() == QStringLiteral("default"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("fr.gardebase.Gardebase"));
    }

    // Without a session bus, or without a notification service on it, the run ends as it
    // would have, its outcome kept, and says in French why nobody was told.
    void nobodyToTell_data() {
        QTest::addColumn<bool>("bus");
        QTest::addColumn<bool>("reminder");
        QTest::addColumn<QString>("said");
        const QString noBus =
            QStringLiteral("Pas de notification : aucune session de bureau n'est ouverte (pas "
                           "de bus de session D-Bus).");
        const QString noService =
            QStringLiteral("Pas de notification : aucun service de notifications ne répond sur le bureau.");
        QTest::newRow("sauvegarde, pas de bus") << false << false << noBus;
        QTest::newRow("sauvegarde, pas de service") << true << false << noService;
        QTest::newRow("rappel, pas de bus") << false << true << noBus;
        QTest::newRow("rappel, pas de service") << true << true << noService;
    }
    void nobodyToTell() {
        QFETCH(bool, bus);
        QFETCH(bool, reminder);
        QFETCH(QString, said);
        QProcessEnvironment environment = busEnvironment();
        if (!bus)
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Automatic backups are set up but their file doesn't exist, which gives the reminder
        // something to tell: without that it would print nothing and the reason for not notifying
        // would have no place to appear.
        if (reminder) {
            SettingsFile settings(settingsFolder() + QStringLiteral("user_config.ini"));
            settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Frequence"),
                                 QStringLiteral("jour"));
            settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Fichier"),
                                 m_home->filePath(QStringLiteral("b.FBK")));
            const Run run = gardebase({QStringLiteral("--rappel")}, environment);
            QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
            // The reminder's own text comes first and the reason nobody was told comes last; both
            // go to standard output, and the exit code stays 0.
            QVERIFY2(run.out.startsWith(QStringLiteral("Aucune sauvegarde\n")), qPrintable(run.out));
            QVERIFY2(run.out.endsWith(said + QLatin1Char('\n')), qPrintable(run.out));
            return;
        }
        const Run run = gardebase(
            scheduledArguments(m_home->filePath(QStringLiteral("absente.fdb")), m_home->filePath("b.FBK")),
            environment);
        QVERIFY2(run.exitCode == 1, qPrintable(run.out + run.err));
        // Contained and not at the end, unlike for the reminder, because a failed backup prints
        // its dated line afterwards.
        QVERIFY2(run.out.contains(said + QLatin1Char('\n')), qPrintable(run.out));
        // The dated last line still ends the output.
        static const QRegularExpression lastLine(QStringLiteral("\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                                                "Sauvegarde : échec : [^\n]*\n$"));
        // The part after échec can't cross a newline, so the dated line has to be the last one and
        // not just somewhere in the output.
        QVERIFY2(lastLine.match(run.out).hasMatch(), qPrintable(run.out));
        QCOMPARE(lastRun().value(QStringLiteral("outcome")).toString(), QStringLiteral("echec"));
    }

    // The check at login: what it tells, or nothing at all.
    void reminder_data() {
        // The words of a situation are read by reminder(): how it begins sets the age of the
        // backup, how it ends or what it contains sets the rest, so a new row has to keep to these
        // words. An empty title means that nothing may be told. In firstLine, %1 is the date of
        // the backup, %2 its path, %3 the date of the copy and %4 the copy's folder.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("sauvegarde récente") << QStringLiteral("fresh") << QString() << QString();
        QTest::newRow("sauvegarde de 40 jours")
            << QStringLiteral("old") << QStringLiteral("Sauvegarde trop ancienne")
            << QStringLiteral("Aucune sauvegarde depuis plus de 30 jours (dernière : le %1).");
        QTest::newRow("aucune sauvegarde") << QStringLiteral("missing") << QStringLiteral("Aucune sauvegarde")
                                           << QStringLiteral("Aucune sauvegarde dans %2.");
        QTest::newRow("vérification échouée")
            << QStringLiteral("bad") << QStringLiteral("Sauvegarde défectueuse")
            << QStringLiteral("La vérification de la dernière sauvegarde (du %1) a échoué.");
        QTest::newRow("sauvegarde modifiée")
            << QStringLiteral("modified") << QStringLiteral("Sauvegarde défectueuse")
            << QStringLiteral("La dernière sauvegarde (du %1) a changé depuis qu'elle a été faite : elle est "
                              "peut-être endommagée.");
        // The same backup of 40 days as above, but with the limit set to 60: 40 is below it, so
        // nothing is said.
        QTest::newRow("seuil de 60 jours") << QStringLiteral("old, 60 days") << QString() << QString();
        QTest::newRow("sans sauvegarde automatique : le champ de la fenêtre")
            << QStringLiteral("old, window") << QStringLiteral("Sauvegarde trop ancienne")
            << QStringLiteral("Aucune sauvegarde depuis plus de 30 jours (dernière : le %1).");
        // The backup itself is two days old here and gives no reason to speak. The copy, 31 days
        // old, is one day past the limit of 30.
        QTest::newRow("copie ailleurs ancienne")
            << QStringLiteral("old copy") << QStringLiteral("Copie hors de cet ordinateur trop ancienne")
            << QStringLiteral(
                   "Aucune copie hors de cet ordinateur depuis plus de 30 jours (dernière : le %3, "
                   "le dossier %4).");
        QTest::newRow("copie ailleurs récente") << QStringLiteral("fresh copy") << QString() << QString();
        // A database that has not changed needs no newer backup, for as long as runs find it so.
        QTest::newRow("ancienne, base inchangée hier")
            << QStringLiteral("old, verified, unchanged 1") << QString() << QString();
        // The run that found the database unchanged is itself 35 days old, past the limit of 30,
        // so it no longer excuses the backup of 40 days. One day old, as in the row before, it
        // does.
        QTest::newRow("ancienne, base inchangée il y a 35 jours")
            << QStringLiteral("old, verified, unchanged 35") << QStringLiteral("Sauvegarde trop ancienne")
            << QStringLiteral("Aucune sauvegarde depuis plus de 30 jours (dernière : le %1).");
    }
    void reminder() {
        QFETCH(QString, situation);
        QFETCH(QString, title);
        QFETCH(QString, firstLine);
        const QString backup = m_home->filePath(QStringLiteral("sauvegardes/Famille.FBK"));
        const QDateTime now = QDateTime::currentDateTime();
        // The row "old copy" begins with old as well, but there it is the copy that is old, hence
        // the second condition: its backup gets 2 days and not 40.
        const QDateTime written = situation.startsWith(QStringLiteral("old")) && !situation.contains("copy")
                                      ? now.addDays(-40)
                                      : now.addDays(-2);
        SettingsFile settings(settingsFolder() + QStringLiteral("user_config.ini"));
        // For the window row nothing is written about automatic backups, so the path can come only
        // from the field of the main window.
        if (situation.endsWith(QStringLiteral("window"))) {
            settings.writeString(QStringLiteral("FMain"), QStringLiteral("edNomSauv"), backup);
        } else {
            settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Frequence"),
                                 QStringLiteral("jour"));
            settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Fichier"), backup);
            settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Base"), m_database);
        }
        if (situation.endsWith(QStringLiteral("60 days")))
            settings.writeInteger(QStringLiteral("Sauvegarde"), QStringLiteral("AlerteApresJours"), 60);
        const QString place = m_home->filePath(QStringLiteral("usb"));
        // Worked out for every row, but written to the settings for the two copy rows alone.
        const QDateTime copied = situation == QStringLiteral("old copy") ? now.addDays(-31) : now.addDays(-1);
        if (situation.endsWith(QStringLiteral("copy"))) {
            settings.writeString(QStringLiteral("Copie"), QStringLiteral("Dossier"), place);
            settings.writeString(QStringLiteral("Copie"), QStringLiteral("DerniereCopie"),
                                 copied.toString(Qt::ISODate));
        }
        // The missing row gets neither file nor record, but its settings still name the path,
        // which the message then shows.
        if (situation != QStringLiteral("missing")) {
            // QFile::copy() doesn't create folders, so the folder has to be made first.
            QVERIFY(QDir().mkpath(QFileInfo(backup).absolutePath()));
            QVERIFY(QFile::copy(m_goodBackup, backup));
            backuprecord::Record record;
            record.made = written;
            record.database = m_database;
            record.size = QFileInfo(backup).size();
            record.sha256 = backuprecord::sha256Of(backup, nullptr);
            // As long as a SHA-256 in hexadecimal, 64 digits, but not the digest of this file. The
            // backup seems changed since its record was made, although its content and size are
            // still right.
            if (situation == QStringLiteral("modified"))
                record.sha256 = QString(64, QLatin1Char('0'));
            // The other rows have a record without a verification. The recent backup among them
            // stays silent, so a missing verification is not by itself something to tell.
            if (situation == QStringLiteral("bad") || situation.contains(QStringLiteral("verified"))) {
                backuprecord::Verification verification;
                verification.when = written;
                verification.good = situation != QStringLiteral("bad");
                if (!verification.good)
                    verification.reason = QStringLiteral("la restauration à l'essai a échoué");
                record.verification = verification;
            }
            QCOMPARE(backuprecord::write(backup, record), QString());
            // The copy has just been created and would count as new. Its time is set to that of
            // the record as the last step, once the record is written.
            QVERIFY(setModified(backup, written));
        }
        // Written by hand in the form an earlier run would have left, since a real run could not
        // be dated in the past.
        if (situation.contains(QStringLiteral("unchanged"))) {
            QFile last(settingsFolder() + QStringLiteral("derniere-sauvegarde-automatique.json"));
            QVERIFY(last.open(QIODevice::WriteOnly));
            // The last word of the situation is the number of days: "old, verified, unchanged 35"
            // gives 35.
            const int daysAgo = situation.section(QLatin1Char(' '), -1).toInt();
            last.write(QJsonDocument(QJsonObject{{QStringLiteral("when"),
                                                  now.addDays(-daysAgo).toString(Qt::ISODateWithMs)},
                                                 {QStringLiteral("outcome"), QStringLiteral("inchangee")},
                                                 {QStringLiteral("database"), m_database},
                                                 {QStringLiteral("backupFile"), backup},
                                                 {QStringLiteral("text"), QString()}})
                           .toJson());
        }

        StandInService service(m_bus->address(), StandInService::Then::Close);
        QVERIFY(service.registered());
        const Run run = gardebase({QStringLiteral("--rappel")}, busEnvironment());
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(run.err, QString());
        // Silence is checked on both sides, with no line printed and no notification received.
        if (title.isEmpty()) {
            QCOMPARE(run.out, QString());
            QCOMPARE(service.received.size(), 0);
            return;
        }
        QCOMPARE(service.received.size(), 1);
        const Received& shown = service.received.first();
        QCOMPARE(shown.summary, title);
        // Each placeholder is replaced by its own number. Chained arg() calls would fill the
        // lowest number present first: in the row with just %3 and %4, the date of the backup
        // would land in %3, where that of the copy belongs.
        const QString expected = QString(firstLine)
                                     .replace(QStringLiteral("%1"), backuprecord::shownDate(written))
                                     .replace(QStringLiteral("%2"), backup)
                                     .replace(QStringLiteral("%3"), backuprecord::shownDate(copied))
                                     .replace(QStringLiteral("%4"), place) +
                                 QStringLiteral("\nOuvrez Gardebase pour faire une sauvegarde.");
        QCOMPARE(shown.body, expected);
        // Standard output carries the same title and body as the notification.
        QCOMPARE(run.out, title + QLatin1Char('\n') + expected + QLatin1Char('\n'));
    }

    // A failed automatic run is told at every login until a backup makes up for it; and when.
    void reminderOfAFailedRun() {
        const QString backup = m_home->filePath(QStringLiteral("sauvegardes/Famille.FBK"));
        const QString absent = m_home->filePath(QStringLiteral("absente.fdb"));
        SettingsFile settings(settingsFolder() + QStringLiteral("user_config.ini"));
        settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Frequence"),
                             QStringLiteral("semaine"));
        settings.writeString(QStringLiteral("SauvegardeAutomatique"), QStringLiteral("Fichier"), backup);
        {
            StandInService service(m_bus->address(), StandInService::Then::Close);
            QCOMPARE(gardebase(scheduledArguments(absent, backup), busEnvironment()).exitCode, 1);
        }
        // The backup that the failed run would have replaced, three days old.
        QVERIFY(QDir().mkpath(QFileInfo(backup).absolutePath()));
        QVERIFY(QFile::copy(m_goodBackup, backup));
        // Recent enough not to be called too old, yet older than the failure, so that the failed
        // run is the one thing left to tell. No record is written beside it.
        QVERIFY(setModified(backup, QDateTime::currentDateTime().addDays(-3)));
        // Read from the kept outcome and not from the clock: the message has to show this very
        // time, and the later backup is dated from it.
        const QDateTime failedAt =
            QDateTime::fromString(lastRun().value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
        QVERIFY(failedAt.isValid());

        StandInService service(m_bus->address(), StandInService::Then::Close);
        Run run = gardebase({QStringLiteral("--rappel")}, busEnvironment());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(service.received.size(), 1);
        QCOMPARE(service.received.first().summary, QStringLiteral("La sauvegarde automatique a échoué"));
        QCOMPARE(
            service.received.first().body,
            QStringLiteral("La sauvegarde automatique du %1 a échoué : %2\nOuvrez Gardebase pour faire une "
                           "sauvegarde.")
                .arg(backuprecord::shownDate(failedAt),
                     failurereason::frenchText(failurereason::Cause::DatabaseMissing,
                                               failurereason::Operation::Backup)));

        // A backup written since, from the window, has made up for it.
        QVERIFY(setModified(backup, failedAt.addSecs(60)));
        // The backup is now dated 60 seconds after the failure, perhaps a little ahead of the
        // clock. What matters is that it is later than the failed run, whose kept outcome is still
        // there.
        run = gardebase({QStringLiteral("--rappel")}, busEnvironment());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString());
        // Still the one from the first reminder: the second has added none.
        QCOMPARE(service.received.size(), 1);
    }

    // What each end of an automatic run keeps, and when the user is told.
    void outcomeKept_data() {
        // The enums travel as int so that they need no declaration as metatypes. An empty body
        // means that nobody is to be told.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<QString>("outcomeLine");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        using Status = OperationResult::Status;
        using Outcome = automaticbackup::LastRun::Outcome;
        const QString made =
            QStringLiteral("✔ Fichier : /b.FBK ; taille : 1,0 Mo ; durée : 00:01 ; vérifiée : oui");
        const QString same =
            QStringLiteral("Base inchangée depuis la sauvegarde du 17/12/2026 à 21:04 : rien à faire");
        QTest::newRow("réussie") << int(Status::Succeeded) << false << made << int(Outcome::Succeeded) << made
                                 << QString();
        QTest::newRow("inchangée") << int(Status::Succeeded) << true << same << int(Outcome::Unchanged)
                                   << same << QString();
        // A stopped run brings no outcome line, so the text kept is supplied at the end of the
        // run. It is kept as failed, yet no notification follows, because the user stopped it.
        QTest::newRow("arrêtée") << int(Status::Stopped) << false << QString() << int(Outcome::Failed)
                                 << QStringLiteral("Sauvegarde arrêtée par l'utilisateur") << QString();
    }
    void outcomeKept() {
        QFETCH(int, status);
        QFETCH(bool, unchanged);
        QFETCH(QString, outcomeLine);
        QFETCH(int, kept);
        QFETCH(QString, text);
        QFETCH(QString, body);
        // Registered although no row expects a notification: without a service, one sent by
        // mistake would go unseen.
        StandInService service(m_bus->address(), StandInService::Then::Close);
        QVERIFY(service.registered());
        commandline::Request request;
        request.kind = commandline::Request::Backup;
        request.database = QStringLiteral("/Famille.fdb");
        request.backupFile = QStringLiteral("/b.FBK");
        request.automatic = true;
        OperationResult result;
        result.status = OperationResult::Status(status);
        result.unchanged = unchanged;
        result.outcomeLine = outcomeLine;
        QStringList printed;
        // Called in this process, without starting the program, so the outcome goes to the data
        // folder set in initTestCase(). That folder lasts from row to row, and a row passes only
        // if its own outcome has replaced the previous one.
        endAutomaticRun(request, result, [&printed](const QString& line) { printed << line; });
        // The reason for not reaching the user would be printed through this function, so an empty
        // list also shows that no such attempt failed.
        QCOMPARE(printed, QStringList());
        const std::optional<automaticbackup::LastRun> last = automaticbackup::lastRun();
        QVERIFY(last.has_value());
        QCOMPARE(int(last->outcome), kept);
        QCOMPARE(last->text, text);
        QCOMPARE(last->backupFile, request.backupFile);
        // A wide margin, to check that the time kept is about now without failing on a slow
        // machine.
        QVERIFY(qAbs(last->when.secsTo(QDateTime::currentDateTime())) < 3600);
        QCOMPARE(service.received.size(), body.isEmpty() ? 0 : 1);
        if (!body.isEmpty())
            QCOMPARE(service.received.first().body, body);
    }

    // Refused before anything is done: nothing kept, nobody told.
    void argumentsRefused_data() {
        // The second column is a part of the message expected on standard error, not the whole of
        // it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("rappel et autre chose")
            << QStringList{QStringLiteral("--rappel"), QStringLiteral("--detail")}
            << QStringLiteral("--rappel ne prend pas d'autre argument.");
        QTest::newRow("restauration automatique")
            << QStringList{QStringLiteral("--restauration"), QStringLiteral("/a.fdb"),
                           QStringLiteral("/b.fbk"), QStringLiteral("--automatique")}
            << QStringLiteral("L'option --automatique ne s'emploie qu'avec --sauvegarde.");
        QTest::newRow("un seul tiret")
            << QStringList{QStringLiteral("--sauvegarde"), QStringLiteral("/a.fdb"), QStringLiteral("/b.fbk"),
                           QStringLiteral("-automatique")}
            << QStringLiteral("(vouliez-vous dire --automatique ?)");
    }
    void argumentsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        StandInService service(m_bus->address(), StandInService::Then::Close);
        const Run run = gardebase(arguments, busEnvironment());
        // 2 tells refused arguments apart from 1, the code of a backup that was tried and failed.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // The home is new for this row, so such a file could come only from this run.
        QVERIFY(!QFile::exists(settingsFolder() + QStringLiteral("derniere-sauvegarde-automatique.json")));
        QCOMPARE(service.received.size(), 0);
    }

    void helpTellsThem() {
        const Run run = gardebase({QStringLiteral("--help")}, busEnvironment());
        QCOMPARE(run.exitCode, 0);
        // Spaces and line breaks belong to the texts looked for, so a change in the layout of the
        // help fails here too. The missing text is shown as the message.
        for (const char* text :
             {"  Gardebase --rappel\n", "  --automatique     la sauvegarde est celle que",
              "fr.gardebase.Gardebase-rappel.desktop", "Code de sortie :\n      toujours 0."})
            QVERIFY2(run.out.contains(QString::fromUtf8(text)), text);
    }

    // A click on the notification opens the program (its window: no argument); closing it or
    // leaving it alone does not, and the run does not wait past its limit.
    void clickOpensTheProgram_data() {
        QTest::addColumn<int>("then");
        QTest::addColumn<int>("outcome");
        QTest::newRow("clic") << int(StandInService::Then::Click)
                              << int(desktopnotification::Outcome::Clicked);
        QTest::newRow("fermée") << int(StandInService::Then::Close)
                                << int(desktopnotification::Outcome::Closed);
        QTest::newRow("sans réponse")
            << int(StandInService::Then::Nothing) << int(desktopnotification::Outcome::NoAnswer);
    }
    // Calls show() directly, with the service on another connection but in the same thread. Notify
    // can therefore run only while show() lets the event loop turn as it waits.
    void clickOpensTheProgram() {
        QFETCH(int, then);
        QFETCH(int, outcome);
        const QString program = m_home->filePath(QStringLiteral("Gardebase"));
        const QString marker = m_home->filePath(QStringLiteral("ouvert"));
        {
            // The block closes the script before it is used: its text is then on disk, and the
            // system would refuse to execute a file still open for writing.
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Stands in for the program and notes how many arguments it got. The number is written
            // to a .part file and then renamed, so the marker appears with its content complete;
            // written directly, it could be seen while still empty.
            script.write("#!/bin/sh\necho \"$#\" > \"" + QFile::encodeName(marker) + ".part\" && mv \"" +
                         QFile::encodeName(marker) + ".part\" \"" + QFile::encodeName(marker) + "\"\n");
        }
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        StandInService service(m_bus->address(), StandInService::Then(then));
        QVERIFY(service.registered());
        QStringList printed;
        const auto print = [&printed](const QString& line) { printed << line; };
        // The limit matters only to the service that never answers: it is what is waited for then.
        const desktopnotification::Outcome got = desktopnotification::show(
            {QStringLiteral("Titre"), QStringLiteral("Texte")}, print, program, 200);
        QCOMPARE(int(got), outcome);
        // Neither a closing nor the absence of an answer is worth a line: the service was there
        // and took the notification.
        QCOMPARE(printed, QStringList());
        QCOMPARE(service.received.size(), 1);
        if (got == desktopnotification::Outcome::Clicked) {
            // The script runs as a process of its own and may still be at work when show()
            // returns, so its marker is waited for.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30 * 1000);
            // Zero arguments, which is how the program is started to open its window.
            QCOMPARE(readFile(marker), QByteArray("0\n"));
        } else {
            QVERIFY(!QFile::exists(marker));
        }
    }

private:
    // Has to match the XDG_DATA_HOME given in busEnvironment(), or the tests would prepare and
    // read a folder the program doesn't use. The final slash matters, because callers append file
    // names to it directly.
    QString settingsFolder() const { return m_home->filePath(QStringLiteral(".local/share/Gardebase/")); }

    // Reads the file itself and not through the program's code, so the names of the keys and the
    // values stored on disk are checked too.
    QJsonObject lastRun() const {
        return QJsonDocument::fromJson(
                   readFile(settingsFolder() + QStringLiteral("derniere-sauvegarde-automatique.json")))
            .object();
    }

    // The scheduled command, as the system's scheduler runs it.
    static QStringList scheduledArguments(const QString& database, const QString& backup) {
        // The arguments come from the code that sets up the schedule, so a change in the scheduled
        // command is tested here without being copied.
        schedule::Schedule s;
        s.frequency = schedule::Frequency::Daily;
        s.database = database;
        s.backupFile = backup;
        return schedule::commandArguments(s);
    }

    // The environment of a session without any display, whose bus is the private one.
    QProcessEnvironment busEnvironment() const {
        // Starts from the real environment, which keeps what the program needs to run, such as
        // PATH, and then replaces what would lead to the user's own session or files.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        // Where the bus of a session would otherwise be looked for: nothing there.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("runtime")));
        // HOME alone would not do: XDG variables inherited from the user's session take precedence
        // over it, and the program would then use the real settings.
        environment.insert(QStringLiteral("HOME"), m_home->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->filePath(QStringLiteral(".cache")));
        return environment;
    }

    // Runs the program while this process's event loop turns: the stand-in answers meanwhile.
    Run gardebase(const QStringList& arguments, const QProcessEnvironment& environment) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_home->path());
        // Created before the start, so that the end of a very short run can't be missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(GARDEBASE_PROGRAM), arguments);
        if (!finished.wait(300 * 1000)) {
            process.kill();
            process.waitForFinished();
        }
        Run run;
        // A killed or crashed process has no meaningful exit code, so -1 replaces it.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Members are destroyed in reverse order: the bus, declared after its folder, stops before the
    // folder with its socket is deleted.
    QTemporaryDir m_busFolder;
    QTemporaryDir m_ownData;
    QTemporaryDir m_source;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_database;
    QString m_goodBackup;
};

// Makes an application object without a graphical interface: D-Bus and the timers need the event
// loop, but no display is needed.
QTEST_GUILESS_MAIN(TestNotifications)
#include "test_notifications.moc"
