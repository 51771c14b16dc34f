#include "app/commandlinelog.h"

namespace commandline {

QString datedLine(const QDateTime& when, const QString& text) {
    // A format string rather than Qt::ISODate: the latter writes a "T" and, for a time given
    // with an offset, the offset too.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + text;
}

} // namespace commandline
