#include "ops/keepingplan.h"

#include <QHash>

#include <algorithm>

namespace keepingplan {

namespace {

// The period of the plan a copy of `day` falls in, seen from `today`: empty for a copy that is
// kept whatever the others ("every copy"), "-" for one past every period.
QString periodOf(const QDate& day, const QDate& today, const Settings& settings) {
    if (day.daysTo(today) < settings.everyCopyDays)
        return QString();
    if (day > today.addMonths(-settings.weeklyMonths)) {
        int weekYear = 0;
        const int week = day.weekNumber(&weekYear);
        return QStringLiteral("semaine %1-%2").arg(weekYear).arg(week);
    }
    if (day > today.addYears(-settings.monthlyYears))
        return QStringLiteral("mois %1-%2").arg(day.year()).arg(day.month());
    if (settings.yearlyBeyond)
        return QStringLiteral("année %1").arg(day.year());
    return QStringLiteral("-");
}

} // namespace

Decision apply(const QList<Copy>& copies, const QDateTime& now, const Settings& settings) {
    // Newest first: the first copy met in a period is the one that stays.
    QList<Copy> newestFirst = copies;
    // Copies of the same second are told apart by their names: the later one bears an occurrence
    // ("Famille_..._101010-2.FBK" after "Famille_..._101010.FBK"), so the longer name is newer.
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const Copy& a, const Copy& b) {
        if (a.made != b.made)
            return a.made > b.made;
        if (a.name.size() != b.name.size())
            return a.name.size() > b.name.size();
        return a.name > b.name;
    });
    const QDate today = now.toLocalTime().date();
    QHash<QString, QString> holder; // period -> the copy that stays for it
    Decision decision;
    for (const Copy& copy : std::as_const(newestFirst)) {
        if (copy.keptForGood || copy.damaged || copy.made > now) {
            decision.kept << copy.name;
            continue;
        }
        const QString period = periodOf(copy.made.toLocalTime().date(), today, settings);
        if (period.isEmpty()) {
            decision.kept << copy.name;
        } else if (period != QLatin1String("-") && !holder.contains(period)) {
            holder.insert(period, copy.name);
            decision.kept << copy.name;
        } else {
            decision.removed << copy.name;
        }
    }
    return decision;
}

} // namespace keepingplan
