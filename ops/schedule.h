#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// The automatic backup's schedule, and what the system's own scheduler is given to run it: the
// systemd user units under Linux, the Task Scheduler's task under Windows. Pure text, written
// here and nowhere else, so that what is installed is what the tests read.
namespace schedule {

enum class Frequency { Off, Daily, Weekly };

struct Schedule {
    Frequency frequency = Frequency::Off;
    // With Weekly: 1 (Monday) to 7 (Sunday), as Qt::DayOfWeek counts them.
    int dayOfWeek = 1;
    QTime time = QTime(21, 0);
    QString database;
    QString backupFile;
    bool verify = false;
    // As the command line spells the keeping option: --garder N, or --garder calendrier.
    int keep = 0;
    bool keepByCalendar = false;
    // "Only if the database changed": --seulement-si-changee on the scheduled command line.
    bool onlyIfChanged = false;
};

// The scheduled command's arguments, after the program: --sauvegarde BASE FICHIER --automatique
// --attendre 30 [--verifier] [--garder N|calendrier] [--seulement-si-changee].
QStringList commandArguments(const Schedule& schedule);

// The systemd user units' names.
inline const QString serviceName = QStringLiteral("gardebase-sauvegarde.service");
inline const QString timerName = QStringLiteral("gardebase-sauvegarde.timer");

// A text to write, or why it cannot be written, in French.
struct Written {
    QString text;
    QString problem;
};

// One argument as systemd reads it on an ExecStart= line: between double quotes, with the
// backslash, the quote, the specifier sign % and the variable sign $ escaped. A name that systemd
// cannot carry (a line break, another control character; in the program's own name, `program`,
// a quote, an apostrophe or a backslash) gives a problem instead. The program's name is never
// read for variables: its $ stays single.
Written systemdArgument(const QString& argument, bool program = false);

// The service that runs one backup, with `program` (the program's full name) and the schedule's
// arguments.
Written systemdService(const Schedule& schedule, const QString& program);

// The timer that starts the service at the schedule's time; a run missed while the computer was
// off is made as soon as it starts again.
Written systemdTimer(const Schedule& schedule);

// One argument as Windows programs split their command line (CommandLineToArgvW and the C
// runtime): between double quotes when needed, the quote escaped, and the backslashes before a
// quote doubled.
QString windowsArgument(const QString& argument);

// The Task Scheduler task (the XML that `schtasks /Create /XML` reads) that runs `program` with
// the schedule's arguments, for the user who creates it, as soon as possible after a missed start.
Written windowsTask(const Schedule& schedule, const QString& program);

// When the system's scheduler next starts the backup after `now` (strictly later), in now's time
// zone, or its local time: the first day of the schedule on which its time exists. As systemd
// counts: a day whose time falls in the hour skipped when the clocks go forward has no run, and
// the day they go back runs once, at the first of the two times. Invalid when the schedule is off.
QDateTime nextRun(const Schedule& schedule, const QDateTime& now);

} // namespace schedule
