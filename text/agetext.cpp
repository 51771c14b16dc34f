/*
 * Turns the gap between two times into a French phrase, going from minutes to hours to calendar
 * days. ageText() tests the gap from the smallest unit up, so each test relies on the ones before
 * it having failed.
 */
#include "text/agetext.h"

namespace {

// "1 jour", "2 jours": French puts the singular for 0 and 1.
QString count(qint64 n, const QString& singular, const QString& plural) {
    // The number goes in by the first arg() and the word by the second: 1 gives "1 heure", 2 gives
    // "2 heures".
    return QStringLiteral("%1 %2").arg(n).arg(n < 2 ? singular : plural);
}

} // namespace

QString ageText(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = then.secsTo(now);
    // From 60 seconds ahead up to 59 seconds old counts as less than a minute, which absorbs small
    // differences between clocks; 61 seconds ahead gives the empty text.
    if (seconds < -60)
        return QString();
    if (seconds < 60)
        return QStringLiteral("il y a moins d'une minute");
    // Whole units only, rounded down: 3599 seconds is 59 minutes, and 7199 seconds further down is
    // 1 hour.
    if (seconds < 3600)
        return QStringLiteral("il y a ") +
               count(seconds / 60, QStringLiteral("minute"), QStringLiteral("minutes"));
    if (seconds < 24 * 3600)
        return QStringLiteral("il y a ") +
               count(seconds / 3600, QStringLiteral("heure"), QStringLiteral("heures"));
    // Days are differences of dates, not blocks of 24 hours. The minimum of 1 matters on the
    // 25-hour day when clocks go back: 00:10 to 23:40 is then 24 and a half hours within one date,
    // which would otherwise read as 0 days.
    return QStringLiteral("il y a ") + count(qMax<qint64>(1, then.date().daysTo(now.date())),
                                             QStringLiteral("jour"), QStringLiteral("jours"));
}
