#pragma once

#include "ops/schedule.h"

#include <QString>

// Puts the automatic backup in the hands of the system's own scheduler for this user, rewrites
// it when it changes, and takes it away when it is turned off: systemd's user manager under
// Linux (through `systemctl --user`, found on PATH), the Task Scheduler under Windows.
namespace scheduleinstall {

struct Outcome {
    // The schedule runs the backup now (false once it is turned off, or when it could not be set).
    bool installed = false;
    // Why it is not as asked, in French; empty when it is.
    QString problem;
};

// Installs or rewrites the schedule, or removes it when its frequency is Off. `program` is the
// program's full name, run by the scheduler.
Outcome apply(const schedule::Schedule& schedule, const QString& program);

// Where the systemd user units are written: $XDG_CONFIG_HOME/systemd/user, by default
// ~/.config/systemd/user.
QString systemdUserFolder();

} // namespace scheduleinstall
