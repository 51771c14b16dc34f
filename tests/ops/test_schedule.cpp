// The automatic backup's schedule: the systemd units and the Windows task written for it, read
// back the way systemd and Windows read them, and their install, rewrite and removal through
// `systemctl --user`.
#include "app/commandline.h"
#include "ops/datedcopies.h"
#include "ops/schedule.h"
#include "ops/scheduleinstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <optional>

using schedule::Frequency;
using schedule::Schedule;

namespace {

Schedule daily(const QString& database, const QString& backupFile) {
    Schedule s;
    s.frequency = Frequency::Daily;
    s.time = QTime(21, 30);
    s.database = database;
    s.backupFile = backupFile;
    s.verify = true;
    s.keep = 7;
    return s;
}

QString readAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void write(const QString& name, const QString& text) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString lineStarting(const QString& text, const QString& start) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return {};
}

// systemd's reading of an ExecStart= value, written again here from systemd.service(5) since no
// user manager runs in the test machine to show what it made of the line: the specifiers are
// replaced first (%% gives %; any other would be this machine's value, so it fails here), then the
// line is split into words with double and single quotes and C escapes, then $$ gives $ in each
// word after the program's name ($NAME or ${NAME} would be a variable, so it fails here).
std::optional<QStringList> systemdWords(const QString& value) {
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('%')) {
            line += value.at(i);
            continue;
        }
        if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('%')) {
            line += QLatin1Char('%');
            ++i;
            continue;
        }
        return std::nullopt;
    }
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\')) {
            if (++i >= line.size())
                return std::nullopt;
            const QChar e = line.at(i);
            static const QString plain = QStringLiteral("\\\"' ");
            if (plain.contains(e))
                word += e;
            else if (e == QLatin1Char('n'))
                word += QLatin1Char('\n');
            else if (e == QLatin1Char('t'))
                word += QLatin1Char('\t');
            else
                return std::nullopt; // systemd ignores the line's unknown escapes
            inWord = true;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!quote.isNull())
        return std::nullopt;
    if (inWord)
        words << word;
    // The program's own name is never read for variables.
    for (qsizetype k = 1; k < words.size(); ++k) {
        QString& w = words[k];
        QString plain;
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w.at(i) != QLatin1Char('$')) {
                plain += w.at(i);
            } else if (i + 1 < w.size() && w.at(i + 1) == QLatin1Char('$')) {
                plain += QLatin1Char('$');
                ++i;
            } else if (i + 1 < w.size() && (w.at(i + 1).isLetter() || w.at(i + 1) == QLatin1Char('_') ||
                                            w.at(i + 1) == QLatin1Char('{'))) {
                return std::nullopt;
            } else {
                plain += QLatin1Char('$');
            }
        }
        w = plain;
    }
    return words;
}

// How a Windows program splits its command line (CommandLineToArgvW, for the words after the
// program's name): 2n backslashes and a quote give n backslashes and open or close the quotes,
// 2n+1 give n and a quote; other backslashes are themselves.
QStringList windowsWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype n = 0;
            while (i < line.size() && line.at(i) == QLatin1Char('\\')) {
                ++n;
                ++i;
            }
            if (i < line.size() && line.at(i) == QLatin1Char('"')) {
                word += QString(n / 2, QLatin1Char('\\'));
                if (n % 2 == 1) {
                    word += QLatin1Char('"');
                    ++i;
                }
            } else {
                word += QString(n, QLatin1Char('\\'));
            }
            inWord = true;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
        ++i;
    }
    if (inWord)
        words << word;
    return words;
}

// A private configuration folder and a stand-in systemctl alone on PATH, for one test, and a
// stand-in crontab beside it when asked: nothing reaches the real ones. `failing`: "bus" fails
// every systemctl command as when no user manager runs; "enable" fails only enabling;
// "crontab-write" (after "bus ") fails writing the crontab.
class Install {
public:
    Install(const QTemporaryDir& temporary, const QString& failing, bool withCrontab = false)
        : folder(temporary.filePath(QStringLiteral("install-%1").arg(++count))), oldPath(qgetenv("PATH")),
          oldConfig(qgetenv("XDG_CONFIG_HOME")) {
        QDir().mkpath(folder + QStringLiteral("/bin"));
        // Each stand-in finds the system's tools by a PATH of its own.
        addTool(QStringLiteral("systemctl"),
                QStringLiteral(
                    "ls=$(ls \"$XDG_CONFIG_HOME/systemd/user\" 2>/dev/null | tr '\\n' ' ' | sed 's/ $//')\n"
                    "echo \"$* [$ls]\" >> \"%1\"\n"
                    "case \"%2:$*\" in\n"
                    "  bus*) echo 'Failed to connect to bus: No medium found' >&2; exit 1;;\n"
                    "  enable:*enable*) echo 'Failed to enable unit: Unit file is masked.' >&2; exit 1;;\n"
                    "esac\n")
                    .arg(log(), failing));
        if (withCrontab) {
            addTool(
                QStringLiteral("crontab"),
                QStringLiteral(
                    "echo \"crontab $*\" >> \"%1\"\n"
                    "case \"%3:$*\" in\n"
                    "  *:-l) if [ -f \"%2\" ]; then cat \"%2\"; else echo \"no crontab for $(id -un)\" >&2; "
                    "exit 1; fi;;\n"
                    "  *crontab-write*:-) echo \"You (marie) are not allowed to use this program "
                    "(crontab)\" >&2; exit 1;;\n"
                    "  *:-) cat > \"%2.new\" && mv \"%2.new\" \"%2\";;\n"
                    "  *) exit 2;;\n"
                    "esac\n")
                    .arg(log(), crontabFile(), failing));
        }
        qputenv("PATH", QFile::encodeName(folder + QStringLiteral("/bin")));
        qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
    }
    ~Install() {
        qputenv("PATH", oldPath);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QStringList commands() const { return readAll(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    void clearCommands() const { QFile::remove(log()); }
    QString unit(const QString& name) const {
        return folder + QStringLiteral("/config/systemd/user/") + name;
    }
    QStringList units() const {
        return QDir(folder + QStringLiteral("/config/systemd/user")).entryList(QDir::Files);
    }
    // What the stand-in crontab holds; the file is absent until the first write.
    QString crontabFile() const { return folder + QStringLiteral("/crontab.txt"); }

private:
    void addTool(const QString& name, const QString& body) const {
        const QString script = folder + QStringLiteral("/bin/") + name;
        write(script, QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\n") + body);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString log() const { return folder + QStringLiteral("/commands.txt"); }
    static inline int count = 0;
    QString folder;
    QByteArray oldPath;
    QByteArray oldConfig;
};

// The words /bin/sh runs for the command of a crontab line, as cron hands it over: the five time
// fields skipped, then, as cron(8) reads the command, a backslash takes the next character with
// it (\% gives %, anything else stays as written) and an unescaped % ends the command. The real
// /bin/sh splits it; the program named there prints its words.
std::optional<QStringList> cronWords(const QString& line) {
    const QStringList fields = line.split(QLatin1Char(' '));
    if (fields.size() < 6)
        return std::nullopt;
    const QString command = QStringList(fields.mid(5)).join(QLatin1Char(' '));
    QString handed;
    bool escaped = false;
    for (const QChar c : command) {
        if (escaped) {
            if (c == QLatin1Char('%'))
                handed.chop(1);
            handed += c;
            escaped = false;
            continue;
        }
        if (c == QLatin1Char('%'))
            return std::nullopt; // the rest would be the command's input, not its arguments
        escaped = c == QLatin1Char('\\');
        handed += c;
    }
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), handed});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return std::nullopt;
    QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    words.removeLast();
    return words;
}

} // namespace

class TestSchedule : public QObject {
    Q_OBJECT

    QTemporaryDir temporary;

    // Runs systemd-analyze; its exit code and what it wrote.
    static std::pair<int, QString> analyze(const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("systemd-analyze"), arguments);
        if (!process.waitForFinished(60000))
            return {-1, QStringLiteral("systemd-analyze did not finish")};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

private slots:
    void initTestCase() {
        QVERIFY(temporary.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty(),
                 "systemd-analyze is needed (package systemd)");
    }

    // The next run the window announces, at Paris time, across a week's end, a year's end and the
    // days the clocks change; each answer is also the one systemd gives for the timer's calendar.
    void nextRun_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("nowUtc");
        QTest::addColumn<QDateTime>("nextUtc"); // invalid: none
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        const int daily = int(Frequency::Daily);
        const int weekly = int(Frequency::Weekly);
        // Winter: Paris is UTC+1; summer: UTC+2.
        QTest::newRow("chaque jour, avant l'heure")
            << daily << 1 << QTime(21, 0) << utc(2026, 12, 17, 19, 59) << utc(2026, 12, 17, 20, 0);
        QTest::newRow("chaque jour, à l'heure même")
            << daily << 1 << QTime(21, 0) << utc(2026, 12, 17, 20, 0) << utc(2026, 12, 18, 20, 0);
        QTest::newRow("chaque jour, après l'heure")
            << daily << 1 << QTime(21, 0) << utc(2026, 12, 17, 20, 1) << utc(2026, 12, 18, 20, 0);
        QTest::newRow("chaque jour, minuit du nouvel an")
            << daily << 1 << QTime(0, 0) << utc(2026, 12, 31, 22, 30) << utc(2026, 12, 31, 23, 0);
        QTest::newRow("jeudi, le jeudi avant l'heure")
            << weekly << 4 << QTime(21, 0) << utc(2026, 12, 17, 19, 0) << utc(2026, 12, 17, 20, 0);
        QTest::newRow("jeudi, le jeudi après l'heure")
            << weekly << 4 << QTime(21, 0) << utc(2026, 12, 17, 21, 0) << utc(2026, 12, 24, 20, 0);
        QTest::newRow("lundi, depuis le samedi")
            << weekly << 1 << QTime(7, 5) << utc(2026, 12, 19, 9, 0) << utc(2026, 12, 21, 6, 5);
        QTest::newRow("dimanche, le dimanche soir passé")
            << weekly << 7 << QTime(21, 0) << utc(2026, 12, 20, 22, 0) << utc(2026, 12, 27, 20, 0);
        QTest::newRow("dimanche, depuis le lundi")
            << weekly << 7 << QTime(21, 0) << utc(2026, 12, 21, 8, 0) << utc(2026, 12, 27, 20, 0);
        // 29 March 2026: 02:00 becomes 03:00. 02:30 does not exist that day: no run then.
        QTest::newRow("printemps, heure sautée")
            << daily << 1 << QTime(2, 30) << utc(2026, 3, 29, 0, 0) << utc(2026, 3, 30, 0, 30);
        QTest::newRow("printemps, heure sautée, chaque dimanche")
            << weekly << 7 << QTime(2, 30) << utc(2026, 3, 22, 11, 0) << utc(2026, 4, 5, 0, 30);
        QTest::newRow("printemps, le soir")
            << daily << 1 << QTime(21, 0) << utc(2026, 3, 28, 21, 0) << utc(2026, 3, 29, 19, 0);
        // 25 October 2026: 03:00 becomes 02:00 again; 02:30 comes twice and runs once, the first time.
        QTest::newRow("automne, heure répétée")
            << daily << 1 << QTime(2, 30) << utc(2026, 10, 24, 23, 0) << utc(2026, 10, 25, 0, 30);
        QTest::newRow("automne, entre les deux passages")
            << daily << 1 << QTime(2, 30) << utc(2026, 10, 25, 0, 45) << utc(2026, 10, 26, 1, 30);
        QTest::newRow("automne, le soir")
            << daily << 1 << QTime(21, 0) << utc(2026, 10, 24, 20, 0) << utc(2026, 10, 25, 20, 0);
        QTest::newRow("arrêtée") << int(Frequency::Off) << 1 << QTime(21, 0) << utc(2026, 12, 17, 19, 0)
                                 << QDateTime();
    }
    void nextRun() {
        QFETCH(int, frequency);
        QFETCH(int, day);
        QFETCH(QTime, time);
        QFETCH(QDateTime, nowUtc);
        QFETCH(QDateTime, nextUtc);
        const QTimeZone paris("Europe/Paris");
        QVERIFY(paris.isValid());
        Schedule s = daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK"));
        s.frequency = Frequency(frequency);
        s.dayOfWeek = day;
        s.time = time;
        const QDateTime next = schedule::nextRun(s, nowUtc.toTimeZone(paris));
        QCOMPARE(next.isValid(), nextUtc.isValid());
        if (!nextUtc.isValid())
            return;
        QCOMPARE(next.toUTC(), nextUtc);
        QCOMPARE(next.time(), time); // shown at the schedule's own time, in Paris
        if (s.frequency == Frequency::Weekly)
            QCOMPARE(next.date().dayOfWeek(), day);

        // systemd's own answer for the timer's calendar, from the same moment.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Paris"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("systemd-analyze"),
                      {QStringLiteral("calendar"), QStringLiteral("--iterations=1"),
                       QStringLiteral("--base-time=@%1").arg(nowUtc.toSecsSinceEpoch()),
                       lineStarting(schedule::systemdTimer(s).text, QStringLiteral("OnCalendar="))});
        QVERIFY(process.waitForFinished(60000));
        const QString said = QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpressionMatch inUtc =
            QRegularExpression(QStringLiteral("\\(in UTC\\): \\w+ (\\S+ \\S+) UTC")).match(said);
        QVERIFY2(inUtc.hasMatch(), qPrintable(said));
        QCOMPARE(QDateTime::fromString(inUtc.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date(),
                 nextUtc.date());
        QCOMPARE(QDateTime::fromString(inUtc.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).time(),
                 nextUtc.time());
    }

    // Names with what a shell, systemd's specifiers or its variables would read otherwise: the
    // units pass systemd-analyze, and the command line comes back word for word.
    void systemdUnits_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blancs") << QStringLiteral("Ma base  de famille ");
        QTest::newRow("accents") << QStringLiteral("Généalogie été œuvre");
        QTest::newRow("guillemet") << QStringLiteral("L\"arbre\" de \"Marie");
        QTest::newRow("barre oblique inverse") << QStringLiteral("a\\b\\\\c\\");
        QTest::newRow("barre et guillemet") << QStringLiteral("a\\\"b");
        QTest::newRow("pourcent") << QStringLiteral("100%d %h %%");
        QTest::newRow("dollar") << QStringLiteral("$HOME ${USER} $$ a$");
        QTest::newRow("apostrophe") << QStringLiteral("l'arbre 'x'");
    }
    void systemdUnits() {
        QFETCH(QString, name);
        const QString folder = temporary.filePath(QStringLiteral("units-%1").arg(QTest::currentDataTag()));
        const QString programFolder = QDir(folder).filePath(name);
        QVERIFY(QDir().mkpath(programFolder));
        QString program = QDir(programFolder).filePath(QStringLiteral("Gardebase"));
        write(program, QStringLiteral("#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        Schedule s =
            daily(QDir(programFolder).filePath(name + QStringLiteral(".fdb")),
                  QDir(programFolder).filePath(QStringLiteral("backup/") + name + QStringLiteral(".FBK")));
        s.keep = 0;
        s.keepByCalendar = true;
        // systemd starts no program whose own name holds a quote or a backslash: that one is
        // refused in French, and the backup's names are still carried for a program elsewhere.
        if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\\')) ||
            name.contains(QLatin1Char('\''))) {
            const QString problem = schedule::systemdService(s, program).problem;
            QVERIFY2(problem.startsWith(QStringLiteral("systemd ne peut pas lancer un programme")),
                     qPrintable(problem));
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/bin")));
            program = folder + QStringLiteral("/bin/Gardebase");
            write(program, QStringLiteral("#!/bin/sh\n"));
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const schedule::Written service = schedule::systemdService(s, program);
        QCOMPARE(service.problem, QString());
        const schedule::Written timer = schedule::systemdTimer(s);
        QCOMPARE(timer.problem, QString());
        const QString serviceFile = QDir(folder).filePath(schedule::serviceName);
        const QString timerFile = QDir(folder).filePath(schedule::timerName);
        write(serviceFile, service.text);
        write(timerFile, timer.text);

        // The system manager's reading of the files (no user manager runs here; the syntax is
        // the same): an unbalanced quote or an unknown escape is reported.
        const auto [code, said] = analyze({QStringLiteral("verify"), serviceFile, timerFile});
        QVERIFY2(code == 0, qPrintable(said));
        QVERIFY2(!said.contains(schedule::serviceName) && !said.contains(schedule::timerName),
                 qPrintable(said));

        const std::optional<QStringList> words =
            systemdWords(lineStarting(service.text, QStringLiteral("ExecStart=")));
        QVERIFY2(words.has_value(), qPrintable(service.text));
        const QStringList expected = QStringList{program} + schedule::commandArguments(s);
        QCOMPARE(*words, expected);
        QCOMPARE(expected.mid(1, 3), (QStringList{QStringLiteral("--sauvegarde"), s.database, s.backupFile}));
        QVERIFY(expected.endsWith(QStringLiteral("calendrier")));
    }

    // A name that systemd cannot carry is refused in French, and nothing is written for it.
    void systemdRefusesLineBreaks_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("program");
        QTest::newRow("base") << QStringLiteral("/home/marie/Ma\nbase.fdb")
                              << QStringLiteral("/usr/bin/Gardebase");
        QTest::newRow("programme") << QStringLiteral("/home/marie/base.fdb")
                                   << QStringLiteral("/opt/Garde\rbase");
        QTest::newRow("relatif") << QStringLiteral("base.fdb") << QStringLiteral("/usr/bin/Gardebase");
        QTest::newRow("blanc final") << QStringLiteral("/home/marie/base.fdb ")
                                     << QStringLiteral("/usr/bin/Gardebase");
    }
    void systemdRefusesLineBreaks() {
        QFETCH(QString, database);
        QFETCH(QString, program);
        const schedule::Written service =
            schedule::systemdService(daily(database, QStringLiteral("/home/marie/b.FBK")), program);
        QVERIFY(service.text.isEmpty());
        QVERIFY2(service.problem.startsWith(QStringLiteral("Le nom ")), qPrintable(service.problem));
        QCOMPARE(schedule::systemdArgument(QStringLiteral("a\nb")).text, QString());
        QVERIFY(schedule::systemdArgument(QStringLiteral("a\nb"))
                    .problem.contains(QStringLiteral("retour à la ligne")));
    }

    // The timer's calendar, as systemd normalizes it; a missed run is caught up.
    void systemdTimer_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("chaque jour") << int(Frequency::Daily) << 3 << QTime(21, 0)
                                     << QStringLiteral("*-*-* 21:00:00");
        QTest::newRow("lundi") << int(Frequency::Weekly) << 1 << QTime(7, 5)
                               << QStringLiteral("Mon *-*-* 07:05:00");
        QTest::newRow("dimanche") << int(Frequency::Weekly) << 7 << QTime(0, 0)
                                  << QStringLiteral("Sun *-*-* 00:00:00");
    }
    void systemdTimer() {
        QFETCH(int, frequency);
        QFETCH(int, day);
        QFETCH(QTime, time);
        QFETCH(QString, normalized);
        Schedule s = daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK"));
        s.frequency = Frequency(frequency);
        s.dayOfWeek = day;
        s.time = time;
        const QString timer = schedule::systemdTimer(s).text;
        const auto [code, said] =
            analyze({QStringLiteral("calendar"), lineStarting(timer, QStringLiteral("OnCalendar="))});
        QVERIFY2(code == 0, qPrintable(said));
        QCOMPARE(lineStarting(said.trimmed(), QStringLiteral("Normalized form: ")), normalized);
        QCOMPARE(lineStarting(timer, QStringLiteral("Persistent=")), QStringLiteral("true"));
        QCOMPARE(lineStarting(timer, QStringLiteral("WantedBy=")), QStringLiteral("timers.target"));
        QCOMPARE(lineStarting(timer, QStringLiteral("Unit=")), schedule::serviceName);
        QVERIFY(!schedule::commandArguments(s).contains(QStringLiteral("--seulement-si-changee")));
    }

    // The scheduled command is one the command line reads back as the same backup.
    void commandLineAcceptsIt_data() {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<int>("keep");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("onlyIfChanged");
        QTest::newRow("simple") << false << 0 << false << false;
        QTest::newRow("vérifiée, 7 gardées") << true << 7 << false << false;
        QTest::newRow("calendrier") << true << 0 << true << false;
        QTest::newRow("seulement si changée") << true << 7 << false << true;
        QTest::newRow("trop") << true << 100000 << false << false;
    }
    void commandLineAcceptsIt() {
        QFETCH(bool, verify);
        QFETCH(int, keep);
        QFETCH(bool, calendar);
        QFETCH(bool, onlyIfChanged);
        Schedule s = daily(QStringLiteral("/home/marie/Mes documents/L'arbre.fdb"),
                           QStringLiteral("serveur:/sauvegardes/b.FBK"));
        s.verify = verify;
        s.keep = keep;
        s.keepByCalendar = calendar;
        s.onlyIfChanged = onlyIfChanged;
        const QString refused = schedule::systemdService(s, QStringLiteral("/usr/bin/Gardebase")).problem;
        if (keep > datedcopies::MaximumKept) {
            QVERIFY2(refused.startsWith(QStringLiteral("Le nombre de sauvegardes à garder")),
                     qPrintable(refused));
            QVERIFY(schedule::windowsTask(s, QStringLiteral("C:\\G.exe")).text.isEmpty());
            return;
        }
        QCOMPARE(refused, QString());
        const commandline::Request request = commandline::parse(schedule::commandArguments(s));
        QCOMPARE(request.problem, QString());
        QCOMPARE(request.kind, commandline::Request::Backup);
        QCOMPARE(request.database, s.database);
        QCOMPARE(request.backupFile, s.backupFile);
        QCOMPARE(request.verify, verify);
        QCOMPARE(request.keep, keep);
        QCOMPARE(request.keepByCalendar, calendar);
        QCOMPARE(request.onlyIfChanged, onlyIfChanged);
        QVERIFY(request.automatic);
        QCOMPARE(request.waitMinutes, 30);
    }

    // Each argument comes back whole from Windows' splitting of the command line.
    void windowsArgument_data() {
        QTest::addColumn<QString>("argument");
        QTest::newRow("simple") << QStringLiteral("--verifier");
        QTest::newRow("vide") << QString();
        QTest::newRow("blancs") << QStringLiteral("C:\\Users\\Marie\\Mes documents\\base.fdb");
        QTest::newRow("dossier final") << QStringLiteral("C:\\Mes sauvegardes\\");
        QTest::newRow("barres finales") << QStringLiteral("C:\\a b\\\\");
        QTest::newRow("guillemet") << QStringLiteral("a\"b");
        QTest::newRow("barre puis guillemet") << QStringLiteral("a\\\"b c");
        QTest::newRow("barres puis guillemet") << QStringLiteral("a\\\\\"b");
        QTest::newRow("accents et signes") << QStringLiteral("Généalogie %USERNAME% $x ^&|<>");
    }
    void windowsArgument() {
        QFETCH(QString, argument);
        const QString line =
            QStringLiteral("--sauvegarde ") + schedule::windowsArgument(argument) + QStringLiteral(" fin");
        QCOMPARE(windowsWords(line),
                 (QStringList{QStringLiteral("--sauvegarde"), argument, QStringLiteral("fin")}));
    }

    // The task that schtasks reads: well formed, its trigger, caught up after a missed start, run in
    // the user's own session, and the command with its arguments whole.
    void windowsTask_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("schedulePart");
        QTest::newRow("chaque jour") << int(Frequency::Daily) << 1
                                     << QStringLiteral("ScheduleByDay/DaysInterval=1");
        QTest::newRow("mercredi") << int(Frequency::Weekly) << 3
                                  << QStringLiteral("ScheduleByWeek/DaysOfWeek/Wednesday=");
        QTest::newRow("dimanche") << int(Frequency::Weekly) << 7
                                  << QStringLiteral("ScheduleByWeek/DaysOfWeek/Sunday=");
    }
    void windowsTask() {
        QFETCH(int, frequency);
        QFETCH(int, day);
        QFETCH(QString, schedulePart);
        Schedule s = daily(QStringLiteral("C:\\Users\\Marie\\Mes documents\\L\"arbre & <co>.fdb"),
                           QStringLiteral("D:\\Sauvegardes\\été\\"));
        s.frequency = Frequency(frequency);
        s.dayOfWeek = day;
        const QString program = QStringLiteral("C:\\Program Files\\Gardebase\\Gardebase.exe");
        const schedule::Written task = schedule::windowsTask(s, program);
        QCOMPARE(task.problem, QString());

        // Every element as "Parent/Child=text", under the trigger and the task.
        QStringList fields;
        QStringList path;
        QXmlStreamReader xml(task.text);
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                path << xml.name().toString();
                text.clear();
            } else if (xml.isCharacters()) {
                text += xml.text();
            } else if (xml.isEndElement()) {
                fields << path.join(QLatin1Char('/')) + QLatin1Char('=') + text.trimmed();
                path.removeLast();
                text.clear();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(task.text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")));
        QVERIFY2(fields.contains(QStringLiteral("Task/Triggers/CalendarTrigger/") + schedulePart),
                 qPrintable(fields.join('\n')));
        QVERIFY(fields.contains(
            QStringLiteral("Task/Triggers/CalendarTrigger/StartBoundary=2000-01-03T21:30:00")));
        QVERIFY(fields.contains(QStringLiteral("Task/Settings/StartWhenAvailable=true")));
        QVERIFY(fields.contains(QStringLiteral("Task/Principals/Principal/LogonType=InteractiveToken")));
        QVERIFY(!task.text.contains(QStringLiteral("UserId")));
        QVERIFY(fields.contains(QStringLiteral("Task/Actions/Exec/Command=") + program));
        const QString arguments =
            lineStarting(fields.filter(QStringLiteral("Task/Actions/Exec/Arguments=")).value(0),
                         QStringLiteral("Task/Actions/Exec/Arguments="));
        QCOMPARE(windowsWords(arguments), schedule::commandArguments(s));
    }

    // Install, rewrite and removal, against a stand-in systemctl first on PATH that records each
    // command with the unit files there at that moment.
    void installRewriteRemove() {
        const Install install(temporary, QString());
        Schedule s = daily(QStringLiteral("/home/marie/Généalogie/Lignorama.fdb"),
                           QStringLiteral("/home/marie/Généalogie/backup/Lignorama.FBK"));
        const QString program = QStringLiteral("/usr/bin/Gardebase");

        scheduleinstall::Outcome outcome = scheduleinstall::apply(s, program);
        QCOMPARE(outcome.problem, QString());
        QVERIFY(outcome.installed);
        const QString both = QStringLiteral("gardebase-sauvegarde.service gardebase-sauvegarde.timer");
        QCOMPARE(
            install.commands(),
            (QStringList{QStringLiteral("--user show-environment []"),
                         QStringLiteral("--user daemon-reload [%1]").arg(both),
                         QStringLiteral("--user enable --now gardebase-sauvegarde.timer [%1]").arg(both)}));
        QCOMPARE(readAll(install.unit(schedule::serviceName)), schedule::systemdService(s, program).text);
        QCOMPARE(readAll(install.unit(schedule::timerName)), schedule::systemdTimer(s).text);

        // Changed: the units are rewritten and the manager reloads them.
        install.clearCommands();
        s.frequency = Frequency::Weekly;
        s.dayOfWeek = 5;
        outcome = scheduleinstall::apply(s, program);
        QVERIFY(outcome.installed);
        QCOMPARE(
            install.commands(),
            (QStringList{QStringLiteral("--user show-environment [%1]").arg(both),
                         QStringLiteral("--user daemon-reload [%1]").arg(both),
                         QStringLiteral("--user enable --now gardebase-sauvegarde.timer [%1]").arg(both)}));
        QVERIFY(readAll(install.unit(schedule::timerName))
                    .contains(QStringLiteral("OnCalendar=Fri *-*-* 21:30:00")));

        // Off: stopped and disabled while its files are there, then gone, then the manager reloads.
        install.clearCommands();
        s.frequency = Frequency::Off;
        outcome = scheduleinstall::apply(s, program);
        QCOMPARE(outcome.problem, QString());
        QVERIFY(!outcome.installed);
        QCOMPARE(
            install.commands(),
            (QStringList{QStringLiteral("--user show-environment [%1]").arg(both),
                         QStringLiteral("--user disable --now gardebase-sauvegarde.timer [%1]").arg(both),
                         QStringLiteral("--user daemon-reload []")}));
        QVERIFY(install.units().isEmpty());
    }

    // No user manager (a container: "Failed to connect to bus") and no crontab either: said in
    // French, nothing written.
    void neitherSystemdNorCron() {
        const Install install(temporary, QStringLiteral("bus"));
        const scheduleinstall::Outcome outcome = scheduleinstall::apply(
            daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK")),
            QStringLiteral("/usr/bin/Gardebase"));
        QVERIFY(!outcome.installed);
        QVERIFY2(outcome.problem.startsWith(QStringLiteral("Pas de service systemd pour cet utilisateur : ")),
                 qPrintable(outcome.problem));
        QVERIFY2(outcome.problem.contains(QStringLiteral("Failed to connect to bus")),
                 qPrintable(outcome.problem));
        QVERIFY2(outcome.problem.endsWith(QStringLiteral("Pas de cron non plus (la commande crontab est "
                                                         "introuvable) : la sauvegarde automatique n'est pas "
                                                         "en place.")),
                 qPrintable(outcome.problem));
        QCOMPARE(outcome.notice, QString());
        QVERIFY(install.units().isEmpty());
        QCOMPARE(install.commands(), QStringList{QStringLiteral("--user show-environment []")});
    }

    // The crontab line: cron's reading then /bin/sh's gives back every word as it was, whatever a
    // shell or cron would make of it otherwise; the time fields as cron counts.
    void cronLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("fields");
        const int daily = int(Frequency::Daily);
        const int weekly = int(Frequency::Weekly);
        QTest::newRow("simple") << QStringLiteral("Famille") << daily << 1 << QStringLiteral("30 21 * * *");
        QTest::newRow("blancs et accents")
            << QStringLiteral("Ma base  d'été ") << weekly << 7 << QStringLiteral("30 21 * * 0");
        QTest::newRow("pourcent") << QStringLiteral("100% %d %% a%") << weekly << 1
                                  << QStringLiteral("30 21 * * 1");
        QTest::newRow("barre oblique inverse puis pourcent")
            << QStringLiteral("a\\%b \\\\% c\\") << weekly << 6 << QStringLiteral("30 21 * * 6");
        QTest::newRow("guillemets et apostrophes")
            << QStringLiteral("L'arbre \"x\" ''") << daily << 1 << QStringLiteral("30 21 * * *");
        QTest::newRow("signes du shell") << QStringLiteral("$HOME `id` $(id) ; & | < > * ? [a] ~ # !")
                                         << daily << 1 << QStringLiteral("30 21 * * *");
    }
    void cronLine() {
        QFETCH(QString, name);
        QFETCH(int, frequency);
        QFETCH(int, day);
        QFETCH(QString, fields);
        // A program that prints the words it was given, in a folder whose name needs quoting too.
        const QString programFolder =
            temporary.filePath(QStringLiteral("cron-%1/Mes programmes %").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(programFolder));
        const QString program = programFolder + QStringLiteral("/Gardebase");
        write(program, QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\"\n"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Schedule s = daily(QStringLiteral("/home/marie/") + name + QStringLiteral(".fdb"),
                           QStringLiteral("/home/marie/backup/") + name + QStringLiteral(".FBK"));
        s.frequency = Frequency(frequency);
        s.dayOfWeek = day;
        const schedule::Written line = scheduleinstall::crontab::line(s, program);
        QCOMPARE(line.problem, QString());
        QVERIFY2(line.text.startsWith(fields + QLatin1Char(' ')), qPrintable(line.text));
        QVERIFY(line.text.endsWith(QStringLiteral(" # gardebase-sauvegarde-automatique")));
        QVERIFY(!line.text.contains(QLatin1Char('\n')));
        const std::optional<QStringList> words = cronWords(line.text);
        QVERIFY2(words.has_value(), qPrintable(line.text));
        QCOMPARE(*words, QStringList{program} + schedule::commandArguments(s));
    }

    // Without a user manager, the line goes into the user's crontab among the user's own lines,
    // which stay as they are; changed, it is rewritten in its place; turned off, it is taken away.
    // The user is told what cron does not do.
    void cronFallback() {
        const Install install(temporary, QStringLiteral("bus"), true);
        const QString own =
            QStringLiteral("MAILTO=marie\n"
                           "# mes tâches\n"
                           "0 8 * * 1 /usr/bin/rsync -a /home/marie/photos /media/usb # lundi\n"
                           "\n"
                           "@reboot echo 'démarré à 100%' > /tmp/x\n");
        write(install.crontabFile(), own);
        // Units from a time when a user manager ran would start the backup twice if one ran again.
        QDir().mkpath(QFileInfo(install.unit(schedule::timerName)).path());
        write(install.unit(schedule::timerName), QStringLiteral("[Timer]\n"));
        Schedule s = daily(QStringLiteral("/home/marie/Généalogie/Lignorama.fdb"),
                           QStringLiteral("/home/marie/Généalogie/backup/Lignorama.FBK"));
        const QString program = QStringLiteral("/usr/bin/Gardebase");

        scheduleinstall::Outcome outcome = scheduleinstall::apply(s, program);
        QCOMPARE(outcome.problem, QString());
        QVERIFY(outcome.installed);
        QVERIFY2(outcome.notice.startsWith(QStringLiteral("Pas de service systemd pour cet utilisateur : "
                                                          "systemctl --user show-environment : Failed to "
                                                          "connect to bus")),
                 qPrintable(outcome.notice));
        QVERIFY2(outcome.notice.contains(QStringLiteral("La sauvegarde automatique est confiée à cron")),
                 qPrintable(outcome.notice));
        QVERIFY2(outcome.notice.contains(QStringLiteral("Cron ne rattrape pas une sauvegarde prévue pendant "
                                                        "que l'ordinateur est éteint")),
                 qPrintable(outcome.notice));
        QCOMPARE(readAll(install.crontabFile()),
                 own + scheduleinstall::crontab::line(s, program).text + '\n');
        QVERIFY(install.units().isEmpty());

        // Changed: our line alone is rewritten, where the user may have moved it.
        write(install.crontabFile(),
              QStringLiteral("MAILTO=marie\n") + scheduleinstall::crontab::line(s, program).text +
                  QStringLiteral("\n0 8 * * 1 /usr/bin/rsync -a /home/marie/photos /media/usb # lundi\n"));
        s.frequency = Frequency::Weekly;
        s.dayOfWeek = 3;
        s.time = QTime(7, 5);
        outcome = scheduleinstall::apply(s, program);
        QVERIFY(outcome.installed);
        QCOMPARE(outcome.problem, QString());
        QCOMPARE(readAll(install.crontabFile()),
                 QStringLiteral("MAILTO=marie\n") + scheduleinstall::crontab::line(s, program).text +
                     QStringLiteral("\n0 8 * * 1 /usr/bin/rsync -a /home/marie/photos /media/usb # lundi\n"));
        QVERIFY(scheduleinstall::crontab::line(s, program).text.startsWith(QStringLiteral("5 7 * * 3 ")));

        // Off: the user's own lines, as they were.
        s.frequency = Frequency::Off;
        outcome = scheduleinstall::apply(s, program);
        QCOMPARE(outcome.problem, QString());
        QVERIFY(!outcome.installed);
        QCOMPARE(readAll(install.crontabFile()),
                 QStringLiteral(
                     "MAILTO=marie\n0 8 * * 1 /usr/bin/rsync -a /home/marie/photos /media/usb # lundi\n"));

        // Off again: nothing to take away, nothing written.
        install.clearCommands();
        outcome = scheduleinstall::apply(s, program);
        QCOMPARE(outcome.problem, QString());
        QCOMPARE(install.commands(),
                 (QStringList{QStringLiteral("--user show-environment []"), QStringLiteral("crontab -l")}));
    }

    // A user without a crontab yet gets one with our line alone; a crontab that cannot be written
    // is said, and nothing is claimed.
    void cronFirstLineAndRefusal() {
        {
            const Install install(temporary, QStringLiteral("bus"), true);
            const Schedule s =
                daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK"));
            const scheduleinstall::Outcome outcome =
                scheduleinstall::apply(s, QStringLiteral("/usr/bin/Gardebase"));
            QVERIFY(outcome.installed);
            QCOMPARE(readAll(install.crontabFile()),
                     scheduleinstall::crontab::line(s, QStringLiteral("/usr/bin/Gardebase")).text + '\n');
        }
        const Install install(temporary, QStringLiteral("bus crontab-write"), true);
        const scheduleinstall::Outcome outcome = scheduleinstall::apply(
            daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK")),
            QStringLiteral("/usr/bin/Gardebase"));
        QVERIFY(!outcome.installed);
        QCOMPARE(outcome.notice, QString());
        QVERIFY2(outcome.problem.startsWith(QStringLiteral(
                     "La sauvegarde automatique n'a pas pu être confiée à cron. La table cron "
                     "de l'utilisateur n'a pas pu être écrite : crontab - : You (marie) are not "
                     "allowed")),
                 qPrintable(outcome.problem));
        QVERIFY(!QFile::exists(install.crontabFile()));
    }

    // Once a user manager runs, systemd's timer takes over: the crontab line of a session without
    // one is taken away, so that each backup is made once; the user's own lines stay.
    void systemdTakesOverFromCron() {
        const Install install(temporary, QString(), true);
        const Schedule s = daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK"));
        const QString program = QStringLiteral("/usr/bin/Gardebase");
        const QString own = QStringLiteral("0 8 * * 1 /usr/bin/rsync -a /home/marie/photos /media/usb\n");
        write(install.crontabFile(), own + scheduleinstall::crontab::line(s, program).text + '\n');
        const scheduleinstall::Outcome outcome = scheduleinstall::apply(s, program);
        QCOMPARE(outcome.problem, QString());
        QCOMPARE(outcome.notice, QString());
        QVERIFY(outcome.installed);
        QCOMPARE(install.units(), (QStringList{schedule::serviceName, schedule::timerName}));
        QCOMPARE(readAll(install.crontabFile()), own);
    }

    // A timer the manager refuses to enable leaves no unit behind to be taken for a schedule.
    void enableRefused() {
        const Install install(temporary, QStringLiteral("enable"));
        const scheduleinstall::Outcome outcome = scheduleinstall::apply(
            daily(QStringLiteral("/home/marie/base.fdb"), QStringLiteral("/home/marie/b.FBK")),
            QStringLiteral("/usr/bin/Gardebase"));
        QVERIFY(!outcome.installed);
        QVERIFY2(outcome.problem.startsWith(
                     QStringLiteral("La sauvegarde automatique n'a pas pu être mise en place : ")),
                 qPrintable(outcome.problem));
        QVERIFY(outcome.problem.contains(QStringLiteral("Failed to enable")));
        QVERIFY(install.units().isEmpty());
        QCOMPARE(install.commands().constLast(), QStringLiteral("--user daemon-reload []"));
    }

    // A name the units cannot carry: refused before anything is written or run.
    void refusedNameWritesNothing() {
        const Install install(temporary, QString());
        const scheduleinstall::Outcome outcome = scheduleinstall::apply(
            daily(QStringLiteral("/home/marie/a\nb.fdb"), QStringLiteral("/home/marie/b.FBK")),
            QStringLiteral("/usr/bin/Gardebase"));
        QVERIFY(!outcome.installed);
        QVERIFY(outcome.problem.contains(QStringLiteral("retour à la ligne")));
        QVERIFY(install.units().isEmpty());
        QVERIFY(!install.commands().join(' ').contains(QStringLiteral("enable")));
    }

    void windowsRefusesLineBreaks() {
        const schedule::Written task = schedule::windowsTask(
            daily(QStringLiteral("C:\\a\nb.fdb"), QStringLiteral("C:\\b.FBK")), QStringLiteral("C:\\G.exe"));
        QVERIFY(task.text.isEmpty());
        QVERIFY(task.problem.contains(QStringLiteral("retour à la ligne")));
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "test_schedule.moc"
