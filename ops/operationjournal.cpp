#include "ops/operationjournal.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace operationjournal {

namespace {
// Tabs and line ends inside a field would break the line into wrong columns.
QString field(const QString& text) {
    QString flat = text;
    for (const QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
        flat.replace(c, QLatin1Char(' '));
    return flat;
}
} // namespace

QString sizeText(qint64 bytes) {
    const QLocale french(QLocale::French, QLocale::France);
    constexpr double Mo = 1024.0 * 1024.0;
    if (bytes >= 1024 * Mo)
        return french.toString(double(bytes) / (1024 * Mo), 'f', 2) + QStringLiteral(" Go");
    // A small family's backup weighs a few hundred Ko: "0,0 Mo" would read as an empty file.
    if (bytes < 100 * 1024)
        return french.toString((bytes + 1023) / 1024) + QStringLiteral(" Ko");
    return french.toString(double(bytes) / Mo, 'f', 1) + QStringLiteral(" Mo");
}

QString line(const Entry& entry) {
    const qint64 seconds = entry.durationMs / 1000;
    const QString duration = QStringLiteral("%1:%2")
                                 .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringList{entry.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       field(entry.operation),
                       field(entry.database),
                       field(entry.backupFile),
                       entry.size < 0 ? QStringLiteral("-") : sizeText(entry.size),
                       duration,
                       field(entry.outcome)}
        .join(QLatin1Char('\t'));
}

bool append(const QString& folder, const Entry& entry) {
    if (!QDir().mkpath(folder))
        return false;
    QFile journal(QDir(folder).filePath(QStringLiteral("journal.txt")));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line(entry) + QLatin1Char('\n')).toUtf8();
    return journal.write(bytes) == bytes.size();
}

} // namespace operationjournal
