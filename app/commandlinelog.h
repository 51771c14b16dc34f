#pragma once

#include <QDateTime>
#include <QString>

// The lines of a run without window as a log file keeps them: a scheduler appends run after
// run to one file (cron's ">> gardebase.log"), where only the time tells them apart.
namespace commandline {

// "2026-12-17 21:04:05 text": the moment in local time, the one the user's clock and
// scheduler show, to the second.
QString datedLine(const QDateTime& when, const QString& text);

} // namespace commandline
