#pragma once

#include <QDateTime>
#include <QString>

// "il y a 5 jours": how old something written at `then` is at `now`, in French. Empty for a
// time more than a minute ahead of `now` (a clock set wrong, then or now): its age is unknown.
// Calendar days beyond a day: written on the 12th in the evening is 5 days old on the 17th in
// the morning.
QString ageText(const QDateTime& then, const QDateTime& now);
