#include "ops/scheduleinstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace scheduleinstall {

namespace {

// A scheduler's command that does not answer within this time will not answer at all (a user
// manager that hangs): the user is told rather than kept waiting.
constexpr int commandTimeLimitMs = 30000;

struct Ran {
    bool ok = false;
    QString problem;
    QByteArray output;
    // What it wrote on its error output, whole.
    QString said;
};

QString firstLine(const QByteArray& output) {
    for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

// Runs a command of the scheduler, found on PATH, with its arguments as a list (never through a
// shell, so no name is read twice), and `input` on its standard input.
Ran run(const QString& name, const QStringList& arguments, const QByteArray& input = {}) {
    const QString shown = (QStringList{name} + arguments).join(QLatin1Char(' '));
    const QString executable = QStandardPaths::findExecutable(name);
    if (executable.isEmpty())
        return {false, QStringLiteral("%1 est introuvable").arg(name), {}, {}};
    QProcess process;
    // Its messages are read for what they mean ("no crontab for ..."): untranslated.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    if (!process.waitForStarted(commandTimeLimitMs))
        return {
            false, QStringLiteral("%1 n'a pas pu être lancé (%2)").arg(shown, process.errorString()), {}, {}};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(commandTimeLimitMs)) {
        process.kill();
        process.waitForFinished();
        return {false,
                QStringLiteral("%1 n'a pas répondu en %2 secondes").arg(shown).arg(commandTimeLimitMs / 1000),
                {},
                {}};
    }
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray error = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString said = firstLine(error);
        if (said.isEmpty())
            said = firstLine(output);
        if (said.isEmpty())
            said = QStringLiteral("code de sortie %1").arg(process.exitCode());
        return {false, QStringLiteral("%1 : %2").arg(shown, said), output, QString::fromLocal8Bit(error)};
    }
    return {true, {}, output, QString::fromLocal8Bit(error)};
}

#ifdef Q_OS_WIN

const QString taskName = QStringLiteral("Gardebase\\Sauvegarde");

Outcome applyWindows(const schedule::Schedule& schedule, const QString& program) {
    if (schedule.frequency == schedule::Frequency::Off) {
        const Ran removed = run(QStringLiteral("schtasks"), {QStringLiteral("/Delete"), QStringLiteral("/TN"),
                                                             taskName, QStringLiteral("/F")});
        // A task that was never made is no failure to turn it off.
        Q_UNUSED(removed);
        return {false, {}, {}};
    }
    const schedule::Written task = schedule::windowsTask(schedule, program);
    if (!task.problem.isEmpty())
        return {false, task.problem, {}};
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sauvegarde.xml"));
    QFile out(file);
    QByteArray data("\xFF\xFE", 2);
    data += QByteArray(reinterpret_cast<const char*>(task.text.utf16()), task.text.size() * 2);
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size() ||
        !out.flush())
        return {false,
                QStringLiteral("La tâche planifiée n'a pas pu être écrite dans un fichier temporaire."),
                {}};
    out.close();
    const Ran made = run(QStringLiteral("schtasks"),
                         {QStringLiteral("/Create"), QStringLiteral("/TN"), taskName, QStringLiteral("/XML"),
                          QDir::toNativeSeparators(file), QStringLiteral("/F")});
    if (!made.ok)
        return {false,
                QStringLiteral("La sauvegarde automatique n'a pas pu être planifiée : %1.").arg(made.problem),
                {}};
    return {true, {}, {}};
}

#else

Ran systemctl(const QStringList& arguments) {
    return run(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
}

QString unitFile(const QString& name) {
    return QDir(systemdUserFolder()).filePath(name);
}

// Removes the units' files; why one stays, in French, otherwise.
QString removeUnitFiles() {
    for (const QString& name : {schedule::timerName, schedule::serviceName}) {
        QFile file(unitFile(name));
        if (file.exists() && !file.remove()) {
            return QStringLiteral("Le fichier %1 n'a pas pu être supprimé : %2.")
                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        }
    }
    return {};
}

QString writeUnitFile(const QString& name, const QString& text) {
    // Written whole or not at all: a half-written unit would be read at the next reload.
    QSaveFile file(unitFile(name));
    const QByteArray data = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        return QStringLiteral("Le fichier %1 n'a pas pu être écrit : %2.")
            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    }
    return {};
}

Outcome remove(bool managerAnswers) {
    // Without a user manager nothing runs the units: removing their files is all there is to do.
    if (managerAnswers && QFile::exists(unitFile(schedule::timerName))) {
        const Ran stopped =
            systemctl({QStringLiteral("disable"), QStringLiteral("--now"), schedule::timerName});
        if (!stopped.ok) {
            return {true,
                    QStringLiteral("La sauvegarde automatique n'a pas pu être arrêtée : %1.")
                        .arg(stopped.problem),
                    {}};
        }
    }
    const QString problem = removeUnitFiles();
    if (!problem.isEmpty())
        return {false, problem, {}};
    if (managerAnswers) {
        const Ran reloaded = systemctl({QStringLiteral("daemon-reload")});
        if (!reloaded.ok)
            return {false, QStringLiteral("%1.").arg(reloaded.problem), {}};
    }
    return {false, {}, {}};
}

Outcome applySystemd(const schedule::Schedule& schedule, const QString& program) {
    const schedule::Written service = schedule::systemdService(schedule, program);
    if (!service.problem.isEmpty())
        return {false, service.problem, {}};
    const schedule::Written timer = schedule::systemdTimer(schedule);
    if (!timer.problem.isEmpty())
        return {false, timer.problem, {}};

    if (!QDir().mkpath(systemdUserFolder())) {
        return {false,
                QStringLiteral("Le dossier %1 n'a pas pu être créé.")
                    .arg(QDir::toNativeSeparators(systemdUserFolder())),
                {}};
    }
    QString problem = writeUnitFile(schedule::serviceName, service.text);
    if (problem.isEmpty())
        problem = writeUnitFile(schedule::timerName, timer.text);
    Ran step{true, {}, {}, {}};
    if (problem.isEmpty())
        step = systemctl({QStringLiteral("daemon-reload")});
    if (problem.isEmpty() && step.ok)
        step = systemctl({QStringLiteral("enable"), QStringLiteral("--now"), schedule::timerName});
    if (problem.isEmpty() && step.ok)
        return {true, {}, {}};
    if (problem.isEmpty())
        problem =
            QStringLiteral("La sauvegarde automatique n'a pas pu être mise en place : %1.").arg(step.problem);
    // Units left behind would run, or be taken for a schedule that is in place, at the next reload.
    const Outcome removed = remove(true);
    if (!removed.problem.isEmpty())
        problem += QLatin1Char(' ') + removed.problem;
    return {false, problem, {}};
}

bool crontabExists() {
    return !QStandardPaths::findExecutable(QStringLiteral("crontab")).isEmpty();
}

// The user's crontab as it is; none yet reads as empty.
Ran readCrontab() {
    Ran read = run(QStringLiteral("crontab"), {QStringLiteral("-l")});
    if (!read.ok && read.said.contains(QStringLiteral("no crontab for")))
        return {true, {}, {}, {}};
    return read;
}

// Puts our line in the user's crontab in place of the one there, or takes it away (empty line).
// Why not, in French; the crontab is written only when it changes.
QString changeCrontab(const QString& line) {
    const Ran read = readCrontab();
    if (!read.ok)
        return QStringLiteral("La table cron de l'utilisateur n'a pas pu être lue : %1.").arg(read.problem);
    const QString current = QString::fromLocal8Bit(read.output);
    const QString changed = crontab::withLine(current, line);
    if (changed == current)
        return {};
    const Ran written = run(QStringLiteral("crontab"), {QStringLiteral("-")}, changed.toLocal8Bit());
    if (!written.ok)
        return QStringLiteral("La table cron de l'utilisateur n'a pas pu être écrite : %1.")
            .arg(written.problem);
    return {};
}

// Where no user manager runs: the user's crontab, if there is one.
Outcome applyCron(const schedule::Schedule& schedule, const QString& program, const QString& noManager) {
    const QString withoutSystemd =
        QStringLiteral("Pas de service systemd pour cet utilisateur : %1.").arg(noManager);
    // Units written while a manager ran would start the backup a second time once one runs again.
    const Outcome unitsRemoved = remove(false);
    if (schedule.frequency == schedule::Frequency::Off) {
        if (!unitsRemoved.problem.isEmpty())
            return unitsRemoved;
        if (!crontabExists())
            return {false, {}, {}};
        const QString problem = changeCrontab(QString());
        if (!problem.isEmpty())
            return {
                true, QStringLiteral("La sauvegarde automatique n'a pas pu être arrêtée. ") + problem, {}};
        return {false, {}, {}};
    }
    const schedule::Written line = crontab::line(schedule, program);
    if (!line.problem.isEmpty())
        return {false, line.problem, {}};
    if (!crontabExists()) {
        return {false,
                withoutSystemd +
                    QStringLiteral(" Pas de cron non plus (la commande crontab est introuvable) : la "
                                   "sauvegarde automatique n'est pas en place."),
                {}};
    }
    if (!unitsRemoved.problem.isEmpty())
        return {false, unitsRemoved.problem, {}};
    const QString problem = changeCrontab(line.text);
    if (!problem.isEmpty())
        return {false,
                QStringLiteral("La sauvegarde automatique n'a pas pu être confiée à cron. ") + problem,
                {}};
    return {
        true,
        {},
        withoutSystemd +
            QStringLiteral(" La sauvegarde automatique est confiée à cron (la table cron de l'utilisateur). "
                           "Cron ne rattrape pas une sauvegarde prévue pendant que l'ordinateur est "
                           "éteint : la vérification à l'ouverture de session avertira quand la dernière "
                           "sauvegarde sera trop ancienne.")};
}

Outcome applyLinux(const schedule::Schedule& schedule, const QString& program) {
    // The user manager answers this at once; where none runs (a container, a session without
    // systemd) it fails with "Failed to connect to bus".
    const Ran manager = systemctl({QStringLiteral("show-environment")});
    if (!manager.ok)
        return applyCron(schedule, program, manager.problem);
    Outcome outcome =
        schedule.frequency == schedule::Frequency::Off ? remove(true) : applySystemd(schedule, program);
    // A line of ours that cron runs since a session without systemd would make every backup twice
    // now that systemd runs it, or go on once it is turned off.
    if (crontabExists() && (outcome.installed || schedule.frequency == schedule::Frequency::Off)) {
        const Ran read = readCrontab();
        if (read.ok && QString::fromLocal8Bit(read.output).contains(crontab::marker)) {
            const QString problem = changeCrontab(QString());
            if (!problem.isEmpty()) {
                outcome.installed = true;
                outcome.problem =
                    (outcome.problem.isEmpty() ? QString() : outcome.problem + QLatin1Char(' ')) +
                    QStringLiteral("La ligne de Gardebase dans la table cron n'a pas pu être "
                                   "retirée : ") +
                    problem;
            }
        }
    }
    return outcome;
}

#endif

} // namespace

QString systemdUserFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is ignored when it is not a full path, as XDG says.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("systemd/user"));
}

QString refusal(const schedule::Schedule& schedule, const QString& program) {
    if (schedule.frequency == schedule::Frequency::Off)
        return {};
#ifdef Q_OS_WIN
    return schedule::windowsTask(schedule, program).problem;
#else
    // The crontab's line takes the names the units take.
    const QString problem = schedule::systemdService(schedule, program).problem;
    return problem.isEmpty() ? schedule::systemdTimer(schedule).problem : problem;
#endif
}

Outcome apply(const schedule::Schedule& schedule, const QString& program) {
#ifdef Q_OS_WIN
    return applyWindows(schedule, program);
#else
    return applyLinux(schedule, program);
#endif
}

namespace crontab {

QString shellWord(const QString& word) {
    static const QString plain = QStringLiteral("/._-+,:=");
    const bool needsQuotes = word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar c) {
                                 return !(c.unicode() < 0x80 && (c.isLetterOrNumber() || plain.contains(c)));
                             });
    if (!needsQuotes)
        return word;
    // Inside single quotes /bin/sh takes every character as it is, but cron reads the line first:
    // an unescaped % ends the command there (what follows becomes its input), \% gives %, and a
    // backslash takes the next character with it, so a backslash written just before \% would take
    // the escape's own backslash: an empty pair of quotes goes between them.
    QString quoted = QStringLiteral("'");
    for (const QChar c : word) {
        if (c == QLatin1Char('\'')) {
            quoted += QStringLiteral("'\\''");
        } else if (c == QLatin1Char('%')) {
            if (quoted.endsWith(QLatin1Char('\\')))
                quoted += QStringLiteral("''");
            quoted += QStringLiteral("\\%");
        } else {
            quoted += c;
        }
    }
    return quoted + QLatin1Char('\'');
}

schedule::Written line(const schedule::Schedule& schedule, const QString& program) {
    // The same names as the systemd units take: a name cron could carry but systemd not would
    // stop working the day a user manager runs.
    const QString problem = schedule::systemdService(schedule, program).problem;
    if (!problem.isEmpty())
        return {{}, problem};
    QStringList words;
    for (const QString& word : QStringList{program} + schedule::commandArguments(schedule))
        words << shellWord(word);
    const QString day = schedule.frequency == schedule::Frequency::Weekly
                            ? QString::number(schedule.dayOfWeek % 7) // cron counts Sunday as 0
                            : QStringLiteral("*");
    return {QStringLiteral("%1 %2 * * %3 %4 %5")
                .arg(schedule.time.minute())
                .arg(schedule.time.hour())
                .arg(day, words.join(QLatin1Char(' ')), marker),
            {}};
}

QString withLine(const QString& current, const QString& line) {
    QStringList lines = current.split(QLatin1Char('\n'));
    // The text ends with a line feed: no line after it.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    const QString ours = QLatin1Char(' ') + marker;
    QStringList kept;
    bool placed = line.isEmpty();
    for (const QString& each : lines) {
        if (!each.trimmed().endsWith(ours)) {
            kept << each;
        } else if (!placed) {
            // Rewritten where it was: the user may have ordered the lines.
            kept << line;
            placed = true;
        }
    }
    if (!placed)
        kept << line;
    // cron ignores a last line without its line feed.
    return kept.isEmpty() ? QString() : kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace crontab

} // namespace scheduleinstall
