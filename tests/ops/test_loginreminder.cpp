// The check at login's autostart entry, as the desktops read it: written where the session
// looks for it, accepted by desktop-file-validate, started by GLib's launcher with the program's
// name whole whatever it holds, and removed.
#include "ops/loginreminder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Ran {
    int exitCode = -1;
    QString output;
};

Ran run(const QString& program, const QStringList& arguments, const QString& folder = QString()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60 * 1000))
        return {-1, QStringLiteral("%1 did not end").arg(program)};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QString readText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString keyValue(const QString& text, const QString& key) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

class TestLoginReminder : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    }

    void writtenValidatedRemoved() {
        const QString entry =
            m_config->path() + QStringLiteral("/autostart/fr.gardebase.Gardebase-rappel.desktop");
        QCOMPARE(loginreminder::entryFile(), entry);
        QCOMPARE(loginreminder::apply(true, QStringLiteral("/usr/bin/Gardebase")), QString());
        const QString text = readText(entry);
        const Ran validated = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validated.exitCode == 0 && validated.output.isEmpty(), qPrintable(validated.output + text));
        QCOMPARE(keyValue(text, QStringLiteral("Exec")), QStringLiteral("\"/usr/bin/Gardebase\" --rappel"));
        QCOMPARE(keyValue(text, QStringLiteral("NoDisplay")), QStringLiteral("true"));
        QCOMPARE(keyValue(text, QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
        QCOMPARE(keyValue(text, QStringLiteral("Name")), QStringLiteral("Rappel de sauvegarde Gardebase"));
        QVERIFY(keyValue(text, QStringLiteral("Comment")).startsWith(QStringLiteral("Prévient ")));
        // Nothing else is left in the folder (no temporary file of the one-step write).
        QCOMPARE(QDir(m_config->path() + QStringLiteral("/autostart")).entryList(QDir::Files),
                 QStringList{loginreminder::EntryName});

        QCOMPARE(loginreminder::apply(false, QStringLiteral("/usr/bin/Gardebase")), QString());
        QVERIFY(!QFile::exists(entry));
        // Removing what is not there is no fault.
        QCOMPARE(loginreminder::apply(false, QStringLiteral("/usr/bin/Gardebase")), QString());
    }

    // The program's name comes back whole from the desktop's launcher, whatever it holds.
    void programNameRoundTrips_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("simple") << QStringLiteral("bin");
        QTest::newRow("espaces et accents") << QStringLiteral("Mes programmes/Généalogie");
        QTest::newRow("guillemet et apostrophe") << QStringLiteral("l'\"arbre\" de Marie");
        QTest::newRow("dollar, accent grave, barre oblique inverse")
            << QStringLiteral("prix $HOME `date` a\\b");
        QTest::newRow("caractères du shell") << QStringLiteral("a;b|c&d<e>f*g?h#i(j)~k");
    }
    void programNameRoundTrips() {
        QFETCH(QString, folder);
        const QTemporaryDir programs;
        QVERIFY(programs.isValid());
        const QString marker = programs.path() + QStringLiteral("/started");
        const QString program = programs.path() + QLatin1Char('/') + folder + QStringLiteral("/Gardebase");
        QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + QFile::encodeName(marker) +
                         ".part\" && mv \"" + QFile::encodeName(marker) + ".part\" \"" +
                         QFile::encodeName(marker) + "\"\n");
        }
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QCOMPARE(loginreminder::apply(true, program), QString());
        const QString entry = loginreminder::entryFile();
        const Ran validated = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validated.exitCode == 0 && validated.output.isEmpty(),
                 qPrintable(validated.output + readText(entry)));
        const Ran launched = run(QStringLiteral("gio"), {QStringLiteral("launch"), entry}, programs.path());
        QVERIFY2(launched.exitCode == 0, qPrintable(launched.output + readText(entry)));
        // The launcher does not wait for the program it started: its marker is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30 * 1000);
        QCOMPARE(readText(marker), program + QStringLiteral("\n--rappel\n"));
    }

    // A line break would end the Exec= line: refused, and the entry in place is left as it was.
    void lineBreakRefused() {
        QCOMPARE(loginreminder::apply(true, QStringLiteral("/usr/bin/Gardebase")), QString());
        const QString before = readText(loginreminder::entryFile());
        const QString problem = loginreminder::apply(true, QStringLiteral("/opt/Garde\nX-Autre=1\nbase"));
        QVERIFY2(problem.contains(QStringLiteral("retour à la ligne")), qPrintable(problem));
        QCOMPARE(readText(loginreminder::entryFile()), before);
    }

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

QTEST_GUILESS_MAIN(TestLoginReminder)
#include "test_loginreminder.moc"
