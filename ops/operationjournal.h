#pragma once

#include <QDateTime>
#include <QString>

// journal.txt in the settings folder: one line per backup or restore, appended and never
// rewritten, so that the history of the user's backups survives the window's log. It holds no
// password: only names the user typed and what came of them.
namespace operationjournal {

struct Entry {
    QDateTime when;
    QString operation; // "Sauvegarde" or "Restauration"
    QString database;
    QString backupFile;
    qint64 size = -1; // of the file made; -1 when none
    qint64 durationMs = 0;
    QString outcome;
};

// Tab-separated: date, operation, database, file, size, duration, outcome.
QString line(const Entry& entry);

// A size as the user reads it: "36 Ko", "12,3 Mo", "1,20 Go".
QString sizeText(qint64 bytes);

// Appends one line to folder/journal.txt (created when missing). False when it cannot.
bool append(const QString& folder, const Entry& entry);

// The same, answering in French why the line could not be written (a line for the log, which
// is then the only trace of the operation); empty when it was.
QString appendOrSayWhy(const QString& folder, const Entry& entry);

} // namespace operationjournal
