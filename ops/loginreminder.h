#pragma once

#include <QString>

// The check at login ("--rappel"): the program is started when the user's session opens, tells
// the user through the desktop's notifications when the automatic backup failed or the last good
// backup is too old (a computer that was off for weeks), and ends quietly otherwise. Under Linux
// an autostart entry (~/.config/autostart, or $XDG_CONFIG_HOME/autostart), under Windows the
// user's Run key.
namespace loginreminder {

// Installs (on) or removes (off) the check at login, which runs `program --rappel`. Empty on
// success, otherwise why, in French.
QString apply(bool on, const QString& program);

} // namespace loginreminder
