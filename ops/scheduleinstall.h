#pragma once

#include "ops/schedule.h"

#include <QString>

// Puts the automatic backup in the hands of the system's own scheduler for this user, rewrites
// it when it changes, and takes it away when it is turned off: systemd's user manager under
// Linux (through `systemctl --user`, found on PATH), or, where no user manager runs, the user's
// crontab (through `crontab`, found on PATH); the Task Scheduler under Windows.
namespace scheduleinstall {

struct Outcome {
    // The schedule runs the backup now (false once it is turned off, or when it could not be set).
    bool installed = false;
    // Why it is not as asked, in French; empty when it is.
    QString problem;
    // What the user must know about how it was put in place (cron in place of systemd, and what
    // cron does not do), in French; empty otherwise.
    QString notice;
};

// Installs or rewrites the schedule, or removes it when its frequency is Off. `program` is the
// program's full name, run by the scheduler.
Outcome apply(const schedule::Schedule& schedule, const QString& program);

// Why the schedule cannot be handed to this system's scheduler as it is (a name it cannot carry,
// a number the command line refuses), in French; empty when it can, or when it is off. Asked
// before anything is changed, so that a refused schedule leaves the one in force as it is.
QString refusal(const schedule::Schedule& schedule, const QString& program);

// Where the systemd user units are written: $XDG_CONFIG_HOME/systemd/user, by default
// ~/.config/systemd/user.
QString systemdUserFolder();

// The user's crontab, where no systemd user manager runs: one line of ours among the user's own,
// found again by the comment that ends it, so that it is rewritten or removed alone.
namespace crontab {

inline const QString marker = QStringLiteral("# gardebase-sauvegarde-automatique");

// One word for /bin/sh, as cron hands the line to it: between single quotes when it holds
// anything but plain letters, digits and / . _ - + , : =, and every % escaped, since cron would
// end the command there.
QString shellWord(const QString& word);

// "MM HH * * D program arguments... # gardebase-sauvegarde-automatique" for the schedule (D is
// * every day); the names are those the systemd units accept, or a problem.
schedule::Written line(const schedule::Schedule& schedule, const QString& program);

// `current` (the user's crontab) with our line replaced by `line`, or taken away when `line` is
// empty; every other line stays as it is, in its place.
QString withLine(const QString& current, const QString& line);

} // namespace crontab

} // namespace scheduleinstall
