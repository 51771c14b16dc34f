#include "ops/scheduleinstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace scheduleinstall {

namespace {

// A scheduler's command that does not answer within this time will not answer at all (a user
// manager that hangs): the user is told rather than kept waiting.
constexpr int commandTimeLimitMs = 30000;

struct Ran {
    bool ok = false;
    QString problem;
};

QString firstLine(const QByteArray& output) {
    for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

// Runs a command of the scheduler, found on PATH, with its arguments as a list (never through a
// shell, so no name is read twice).
Ran run(const QString& name, const QStringList& arguments) {
    const QString shown = (QStringList{name} + arguments).join(QLatin1Char(' '));
    const QString executable = QStandardPaths::findExecutable(name);
    if (executable.isEmpty())
        return {false, QStringLiteral("%1 est introuvable").arg(name)};
    QProcess process;
    process.start(executable, arguments);
    if (!process.waitForStarted(commandTimeLimitMs))
        return {false, QStringLiteral("%1 n'a pas pu être lancé (%2)").arg(shown, process.errorString())};
    if (!process.waitForFinished(commandTimeLimitMs)) {
        process.kill();
        process.waitForFinished();
        return {
            false,
            QStringLiteral("%1 n'a pas répondu en %2 secondes").arg(shown).arg(commandTimeLimitMs / 1000)};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString said = firstLine(process.readAllStandardError());
        if (said.isEmpty())
            said = firstLine(process.readAllStandardOutput());
        if (said.isEmpty())
            said = QStringLiteral("code de sortie %1").arg(process.exitCode());
        return {false, QStringLiteral("%1 : %2").arg(shown, said)};
    }
    return {true, {}};
}

#ifdef Q_OS_WIN

const QString taskName = QStringLiteral("Gardebase\\Sauvegarde");

Outcome applyWindows(const schedule::Schedule& schedule, const QString& program) {
    if (schedule.frequency == schedule::Frequency::Off) {
        const Ran removed = run(QStringLiteral("schtasks"), {QStringLiteral("/Delete"), QStringLiteral("/TN"),
                                                             taskName, QStringLiteral("/F")});
        // A task that was never made is no failure to turn it off.
        Q_UNUSED(removed);
        return {false, {}};
    }
    const schedule::Written task = schedule::windowsTask(schedule, program);
    if (!task.problem.isEmpty())
        return {false, task.problem};
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sauvegarde.xml"));
    QFile out(file);
    QByteArray data("\xFF\xFE", 2);
    data += QByteArray(reinterpret_cast<const char*>(task.text.utf16()), task.text.size() * 2);
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly) || out.write(data) != data.size() ||
        !out.flush())
        return {false,
                QStringLiteral("La tâche planifiée n'a pas pu être écrite dans un fichier temporaire.")};
    out.close();
    const Ran made = run(QStringLiteral("schtasks"),
                         {QStringLiteral("/Create"), QStringLiteral("/TN"), taskName, QStringLiteral("/XML"),
                          QDir::toNativeSeparators(file), QStringLiteral("/F")});
    if (!made.ok)
        return {
            false,
            QStringLiteral("La sauvegarde automatique n'a pas pu être planifiée : %1.").arg(made.problem)};
    return {true, {}};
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
            return {true, QStringLiteral("La sauvegarde automatique n'a pas pu être arrêtée : %1.")
                              .arg(stopped.problem)};
        }
    }
    const QString problem = removeUnitFiles();
    if (!problem.isEmpty())
        return {false, problem};
    if (managerAnswers) {
        const Ran reloaded = systemctl({QStringLiteral("daemon-reload")});
        if (!reloaded.ok)
            return {false, QStringLiteral("%1.").arg(reloaded.problem)};
    }
    return {false, {}};
}

Outcome applySystemd(const schedule::Schedule& schedule, const QString& program) {
    // The user manager answers this at once; where none runs (a container, a session without
    // systemd) it fails with "Failed to connect to bus".
    const Ran manager = systemctl({QStringLiteral("show-environment")});
    if (schedule.frequency == schedule::Frequency::Off)
        return remove(manager.ok);

    const schedule::Written service = schedule::systemdService(schedule, program);
    if (!service.problem.isEmpty())
        return {false, service.problem};
    const schedule::Written timer = schedule::systemdTimer(schedule);
    if (!timer.problem.isEmpty())
        return {false, timer.problem};
    if (!manager.ok) {
        return {false,
                QStringLiteral("Pas de service systemd pour cet utilisateur : %1. La sauvegarde automatique "
                               "n'est pas en place.")
                    .arg(manager.problem)};
    }

    if (!QDir().mkpath(systemdUserFolder())) {
        return {false, QStringLiteral("Le dossier %1 n'a pas pu être créé.")
                           .arg(QDir::toNativeSeparators(systemdUserFolder()))};
    }
    QString problem = writeUnitFile(schedule::serviceName, service.text);
    if (problem.isEmpty())
        problem = writeUnitFile(schedule::timerName, timer.text);
    Ran step{true, {}};
    if (problem.isEmpty())
        step = systemctl({QStringLiteral("daemon-reload")});
    if (problem.isEmpty() && step.ok)
        step = systemctl({QStringLiteral("enable"), QStringLiteral("--now"), schedule::timerName});
    if (problem.isEmpty() && step.ok)
        return {true, {}};
    if (problem.isEmpty())
        problem =
            QStringLiteral("La sauvegarde automatique n'a pas pu être mise en place : %1.").arg(step.problem);
    // Units left behind would run, or be taken for a schedule that is in place, at the next reload.
    const Outcome removed = remove(true);
    if (!removed.problem.isEmpty())
        problem += QLatin1Char(' ') + removed.problem;
    return {false, problem};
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

Outcome apply(const schedule::Schedule& schedule, const QString& program) {
#ifdef Q_OS_WIN
    return applyWindows(schedule, program);
#else
    return applySystemd(schedule, program);
#endif
}

} // namespace scheduleinstall
