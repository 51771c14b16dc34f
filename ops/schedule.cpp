#include "ops/schedule.h"

#include "ops/backupnames.h"
#include "ops/datedcopies.h"
#include "text/trimmedtext.h"

#include <QTimeZone>
#include <QXmlStreamWriter>

namespace schedule {

namespace {

const QString keepOption = QStringLiteral("--garder");

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Why a name cannot go on the scheduled command line as it is; empty when it can.
QString nameProblem(const QString& name, const QString& what) {
    if (name.isEmpty())
        return QStringLiteral("Le nom %1 est vide.").arg(what);
    if (hasControlCharacter(name)) {
        return QStringLiteral("Le nom %1 contient un retour à la ligne ou un autre caractère de contrôle : "
                              "la sauvegarde automatique ne peut pas le transmettre. Renommez-le.")
            .arg(what);
    }
    // The command line takes the blanks around a name away and reads a name beginning with a
    // dash as an option: a name that it would not read back as it is written is refused here
    // rather than backing up something else at night.
    if (TrimmedText(name) != name || name.startsWith(QLatin1Char('-')) ||
        backupnames::absoluteName(name) != name) {
        return QStringLiteral(
                   "Le nom %1 doit être un nom complet, sans blanc au début ni à la fin (reçu : « %2 »).")
            .arg(what, name);
    }
    return {};
}

QString namesProblem(const Schedule& schedule, const QString& program) {
    if (schedule.frequency == Frequency::Off)
        return QStringLiteral("La sauvegarde automatique est arrêtée : il n'y a rien à planifier.");
    if (!schedule.time.isValid())
        return QStringLiteral("L'heure de la sauvegarde automatique n'est pas valable.");
    if (schedule.frequency == Frequency::Weekly && (schedule.dayOfWeek < 1 || schedule.dayOfWeek > 7))
        return QStringLiteral("Le jour de la sauvegarde automatique n'est pas valable.");
    // The command line refuses any other number: the scheduled run would fail every night.
    if (!schedule.keepByCalendar && (schedule.keep < 0 || schedule.keep > datedcopies::MaximumKept))
        return QStringLiteral("Le nombre de sauvegardes à garder doit aller de 0 à %1.")
            .arg(datedcopies::MaximumKept);
    for (const auto& [name, what] :
         {std::pair{program, QStringLiteral("du programme")},
          std::pair{schedule.database, QStringLiteral("de la base de données")},
          std::pair{schedule.backupFile, QStringLiteral("du fichier de sauvegarde")}}) {
        const QString problem = nameProblem(name, what);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace

QStringList commandArguments(const Schedule& schedule) {
    QStringList arguments{QStringLiteral("--sauvegarde"), schedule.database, schedule.backupFile};
    // The run keeps its outcome and tells a failure on the desktop; a database that Lignorama
    // holds at the scheduled time is tried again each minute for half an hour.
    arguments << QStringLiteral("--automatique") << QStringLiteral("--attendre") << QStringLiteral("30");
    if (schedule.verify)
        arguments << QStringLiteral("--verifier");
    if (schedule.keepByCalendar)
        arguments << keepOption << QStringLiteral("calendrier");
    else if (schedule.keep > 0)
        arguments << keepOption << QString::number(schedule.keep);
    if (schedule.onlyIfChanged)
        arguments << QStringLiteral("--seulement-si-changee");
    return arguments;
}

Written systemdArgument(const QString& argument, bool program) {
    if (hasControlCharacter(argument)) {
        return {{},
                QStringLiteral("« %1 » contient un retour à la ligne ou un autre caractère de contrôle, "
                               "que systemd ne peut pas transmettre.")
                    .arg(argument)};
    }
    // systemd refuses to start a program whose own name holds a quote or a backslash ("Executable
    // name contains special characters"), however they are written.
    if (program && (argument.contains(QLatin1Char('"')) || argument.contains(QLatin1Char('\\')) ||
                    argument.contains(QLatin1Char('\'')))) {
        return {
            {},
            QStringLiteral("systemd ne peut pas lancer un programme dont le nom contient un guillemet, une "
                           "apostrophe ou une barre oblique inverse : « %1 ». Installez Gardebase dans "
                           "un autre dossier.")
                .arg(argument)};
    }
    // Inside double quotes systemd reads \\ and \" as C escapes; it replaces %x by a specifier
    // in the whole line before splitting it, and $NAME by a variable in the arguments after the
    // program's name (never in that name): %% and $$ are the signs themselves.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%') || (c == QLatin1Char('$') && !program))
            quoted += c;
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return {quoted, {}};
}

Written systemdService(const Schedule& schedule, const QString& program) {
    const QString problem = namesProblem(schedule, program);
    if (!problem.isEmpty())
        return {{}, problem};
    QString line = QStringLiteral("ExecStart=");
    const QStringList arguments = QStringList{program} + commandArguments(schedule);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const Written argument = systemdArgument(arguments.at(i), i == 0);
        if (!argument.problem.isEmpty())
            return argument;
        line += (i == 0 ? QString() : QStringLiteral(" ")) + argument.text;
    }
    return {QStringLiteral("[Unit]\n"
                           "Description=Sauvegarde automatique de la base Lignorama par Gardebase\n"
                           "\n"
                           "[Service]\n"
                           "Type=oneshot\n") +
                line + QLatin1Char('\n'),
            {}};
}

Written systemdTimer(const Schedule& schedule) {
    const QString problem = namesProblem(schedule, QStringLiteral("/"));
    if (!problem.isEmpty())
        return {{}, problem};
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const QString day = schedule.frequency == Frequency::Weekly
                            ? QLatin1String(days[schedule.dayOfWeek - 1]) + QLatin1Char(' ')
                            : QString();
    return {QStringLiteral("[Unit]\n"
                           "Description=Sauvegarde automatique de la base Lignorama\n"
                           "\n"
                           "[Timer]\n"
                           "OnCalendar=%1*-*-* %2\n"
                           "Persistent=true\n"
                           "Unit=%3\n"
                           "\n"
                           "[Install]\n"
                           "WantedBy=timers.target\n")
                .arg(day, schedule.time.toString(QStringLiteral("HH:mm:00")), serviceName),
            {}};
}

QString windowsArgument(const QString& argument) {
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('"')))
        return argument;
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes are plain characters unless a quote follows them: then each one is doubled,
        // and the quote itself escaped.
        if (c == QLatin1Char('"'))
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        else
            quoted += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote, the same doubling.
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

Written windowsTask(const Schedule& schedule, const QString& program) {
    QString problem = namesProblem(schedule, program);
    // The program's own name is read up to the next quote, without escapes: it cannot hold one
    // (nor can a Windows file name).
    if (problem.isEmpty() && program.contains(QLatin1Char('"')))
        problem = QStringLiteral("Le nom du programme contient un guillemet : « %1 ».").arg(program);
    if (!problem.isEmpty())
        return {{}, problem};

    QStringList quoted;
    for (const QString& argument : commandArguments(schedule))
        quoted << windowsArgument(argument);

    QString body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    const QString ns = QStringLiteral("http://schemas.microsoft.com/windows/2004/02/mit/task");
    xml.writeDefaultNamespace(ns);
    xml.writeStartElement(ns, QStringLiteral("Task"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(ns, QStringLiteral("RegistrationInfo"));
    xml.writeTextElement(ns, QStringLiteral("Description"),
                         QStringLiteral("Sauvegarde automatique de la base Lignorama par Gardebase"));
    xml.writeEndElement();

    xml.writeStartElement(ns, QStringLiteral("Triggers"));
    xml.writeStartElement(ns, QStringLiteral("CalendarTrigger"));
    // A start boundary in the past, at the schedule's time: the trigger repeats from it.
    xml.writeTextElement(ns, QStringLiteral("StartBoundary"),
                         QStringLiteral("2000-01-03T") + schedule.time.toString(QStringLiteral("HH:mm:00")));
    xml.writeTextElement(ns, QStringLiteral("Enabled"), QStringLiteral("true"));
    if (schedule.frequency == Frequency::Daily) {
        xml.writeStartElement(ns, QStringLiteral("ScheduleByDay"));
        xml.writeTextElement(ns, QStringLiteral("DaysInterval"), QStringLiteral("1"));
        xml.writeEndElement();
    } else {
        static const char* const days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
        xml.writeStartElement(ns, QStringLiteral("ScheduleByWeek"));
        xml.writeStartElement(ns, QStringLiteral("DaysOfWeek"));
        xml.writeEmptyElement(ns, QLatin1String(days[schedule.dayOfWeek - 1]));
        xml.writeEndElement();
        xml.writeTextElement(ns, QStringLiteral("WeeksInterval"), QStringLiteral("1"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();

    // No user named: the task is the one of the user who creates it, run in their session.
    xml.writeStartElement(ns, QStringLiteral("Principals"));
    xml.writeStartElement(ns, QStringLiteral("Principal"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("Author"));
    xml.writeTextElement(ns, QStringLiteral("LogonType"), QStringLiteral("InteractiveToken"));
    xml.writeTextElement(ns, QStringLiteral("RunLevel"), QStringLiteral("LeastPrivilege"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(ns, QStringLiteral("Settings"));
    xml.writeTextElement(ns, QStringLiteral("MultipleInstancesPolicy"), QStringLiteral("IgnoreNew"));
    xml.writeTextElement(ns, QStringLiteral("DisallowStartIfOnBatteries"), QStringLiteral("false"));
    xml.writeTextElement(ns, QStringLiteral("StopIfGoingOnBatteries"), QStringLiteral("false"));
    xml.writeTextElement(ns, QStringLiteral("StartWhenAvailable"), QStringLiteral("true"));
    xml.writeTextElement(ns, QStringLiteral("Enabled"), QStringLiteral("true"));
    xml.writeEndElement();

    xml.writeStartElement(ns, QStringLiteral("Actions"));
    xml.writeAttribute(QStringLiteral("Context"), QStringLiteral("Author"));
    xml.writeStartElement(ns, QStringLiteral("Exec"));
    xml.writeTextElement(ns, QStringLiteral("Command"), program);
    xml.writeTextElement(ns, QStringLiteral("Arguments"), quoted.join(QLatin1Char(' ')));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEndElement();
    // schtasks reads the file written in UTF-16, as the declaration says.
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + body, {}};
}

QDateTime nextRun(const Schedule& schedule, const QDateTime& now) {
    if (schedule.frequency == Frequency::Off || !schedule.time.isValid() || !now.isValid())
        return {};
    const auto at = [&now](QDate day, QTime time) {
        return now.timeSpec() == Qt::TimeZone ? QDateTime(day, time, now.timeZone())
                                              : QDateTime(day, time, now.timeSpec(), now.offsetFromUtc());
    };
    const QDate today = now.date();
    // Eight days reach the same weekday a week on even when today's run is past; one more covers
    // a weekday whose time does not exist that week (the clocks going forward).
    for (int ahead = 0; ahead <= 14; ++ahead) {
        const QDate day = today.addDays(ahead);
        if (schedule.frequency == Frequency::Weekly && day.dayOfWeek() != schedule.dayOfWeek)
            continue;
        QDateTime run = at(day, schedule.time);
        // A time in the skipped hour comes back moved, or invalid: there is no such moment that day.
        if (!run.isValid() || run.date() != day || run.time() != schedule.time)
            continue;
        // The day the clocks go back, a time of the repeated hour comes twice: the first counts.
        const int back =
            at(day, QTime(0, 0)).offsetFromUtc() - at(day.addDays(1), QTime(0, 0)).offsetFromUtc();
        if (back > 0) {
            const QDateTime first = run.addSecs(-back);
            if (first.date() == day && first.time() == schedule.time)
                run = first;
        }
        if (run > now)
            return run;
    }
    return {};
}

} // namespace schedule
