/*
 * Turns a finished operation into one tab-separated line and appends it to journal.txt, answering
 * with a French explanation when that fails. line() lays out the columns with the help of field()
 * and sizeText(), appendOrSayWhy() writes, and append() reduces its answer to true or false. The
 * file is opened anew for each entry, so nothing is held between calls.
 */
#include "ops/operationjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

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

// Units are powers of 1024. Ko are rounded up, so a single byte reads "1 Ko" and only an empty
// file "0 Ko"; 36000 bytes give (36000 + 1023) / 1024 = 36. From 102400 bytes on the text is in
// Mo, which starts at "0,1 Mo".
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
    // Whole minutes and seconds, the rest dropped: 125400 ms gives "02:05". Minutes run on past
    // the hour, so 3725000 ms gives "62:05".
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
    return appendOrSayWhy(folder, entry).isEmpty();
}

QString appendOrSayWhy(const QString& folder, const Entry& entry) {
    const QString file = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("journal.txt")));
    QString why;
    QFile journal(file);
    const QByteArray bytes = (line(entry) + QLatin1Char('\n')).toUtf8();
    if (!QDir().mkpath(folder) || !journal.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The system's own words come in its language: the common causes are said here.
        if (QFileInfo(file).isDir())
            why = QStringLiteral("ce nom est celui d'un dossier.");
        else if (QFileInfo(folder).isDir() && !QFileInfo(journal.exists() ? file : folder).isWritable())
            why = QStringLiteral("le dossier des réglages ou le journal est en lecture seule.");
        else
            why = journal.errorString();
    } else if (journal.write(bytes) != bytes.size() || !journal.flush()) {
        // QFile buffers what it is given, so a full disk may show only at the flush; without it
        // the entry could be lost and still be reported as written.
        why = QStorageInfo(folder).bytesAvailable() < bytes.size() ? QStringLiteral("le disque est plein.")
                                                                   : journal.errorString();
    }
    if (why.isEmpty())
        return QString();
    return QStringLiteral("Attention : l'opération n'a pas pu être notée dans le journal %1 : %2")
        .arg(file, why);
}

} // namespace operationjournal
