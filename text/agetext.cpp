#include "text/agetext.h"

#include <QLocale>

namespace {

// "1 jour", "2 jours": French puts the singular for 0 and 1.
QString count(qint64 n, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(n).arg(n < 2 ? singular : plural);
}

} // namespace

QString ageText(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = then.secsTo(now);
    if (seconds < -60)
        return QString();
    if (seconds < 60)
        return QStringLiteral("il y a moins d'une minute");
    if (seconds < 3600)
        return QStringLiteral("il y a ") +
               count(seconds / 60, QStringLiteral("minute"), QStringLiteral("minutes"));
    if (seconds < 24 * 3600)
        return QStringLiteral("il y a ") +
               count(seconds / 3600, QStringLiteral("heure"), QStringLiteral("heures"));
    return QStringLiteral("il y a ") + count(qMax<qint64>(1, then.date().daysTo(now.date())),
                                             QStringLiteral("jour"), QStringLiteral("jours"));
}

QString sizeText(qint64 bytes) {
    const QLocale french(QLocale::French);
    if (bytes < 0)
        return QString();
    if (bytes < 1024)
        return QStringLiteral("%1 octets").arg(bytes);
    static const char* const units[] = {"Ko", "Mo", "Go", "To"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return french.toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(units[unit]);
}
