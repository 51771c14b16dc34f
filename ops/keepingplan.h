#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Which copies of a backup to keep over time rather than by count: every copy of the last days,
// then one a week, one a month, and one a year beyond, so that the state before a mistake noticed
// months later is still there. A pure function of the copies and of the time now.
namespace keepingplan {

// The numbers of the plan; the defaults are the program's.
struct Settings {
    int everyCopyDays = 14;   // every copy younger than this many days
    int weeklyMonths = 3;     // then one a week, up to this many months back
    int monthlyYears = 2;     // then one a month, up to this many years back
    bool yearlyBeyond = true; // then one a year; false: none beyond
};

struct Copy {
    QString name;             // tells the copies apart, and orders those made in the same second
    QDateTime made;           // when the backup was made
    bool keptForGood = false; // "Conserver": never removed by any rule
    bool damaged = false;     // its bytes changed since its record: never counted, never removed
};

struct Decision {
    QStringList kept;
    QStringList removed;
};

// The copies to keep and to remove at `now`. In each week, month or year only the newest copy
// stays. The calendar is the local one, so that a change of clock never moves a copy into another
// day. Copies dated after `now` (the clock was set back) are kept. A copy kept for good or
// damaged stays and takes no period's place.
Decision apply(const QList<Copy>& copies, const QDateTime& now, const Settings& settings = {});

} // namespace keepingplan
