#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The check at login ("--rappel"): the program is started when the user's session opens, tells
// the user through the desktop's notifications when the automatic backup failed or the last good
// backup is too old (a computer that was off for weeks), and ends quietly otherwise. Under Linux
// an autostart entry (~/.config/autostart, or $XDG_CONFIG_HOME/autostart), under Windows the
// user's Run key.
namespace loginreminder {

// Installs (on) or removes (off) the check at login, which runs `program --rappel`. Empty on
// success, otherwise why, in French.
QString apply(bool on, const QString& program);

// The autostart entry's file name, under Linux.
inline const QString EntryName = QStringLiteral("fr.gardebase.Gardebase-rappel.desktop");

// The autostart entry's full name, under Linux; empty elsewhere.
QString entryFile();

// What the user is told at login, in French.
struct Reminder {
    QString title;
    // Each thing that is wrong, one a line, then what to do.
    QStringList lines;
};

// Whether anything needs telling at `now`: the automatic backup's last run failed (while it is
// still set and no backup was written since), or the backup it writes (without an automatic
// backup, the one the window last named) is missing, not a backup, or older than the warning
// age, or the last copy off this computer (where a second place is set) is. None: all is well.
std::optional<Reminder> due(const QDateTime& now);

} // namespace loginreminder
