#pragma once

#include "ops/backuprecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Every backup of one backup file that can be restored: the backup itself and its dated copies,
// each with what its record says. Reading the list hashes nothing: what the bytes say (the
// verdict) is asked for each entry apart, since it reads the whole file.
namespace backuphistory {

struct Entry {
    QString path;
    bool current = false; // the backup itself, not a dated copy
    bool offThisComputer = false; // in the second place
    QDateTime made;       // the record's date; without a record, the name's date or the file's
    qint64 size = -1;
    std::optional<backuprecord::Record> record;
    QString recordProblem; // in French, when a record is there but cannot be read

    bool keptForGood() const { return record && record->keep; }
};

// The backup (when it exists) first, then its dated copies, newest first.
QList<Entry> entriesOf(const QString& backupFile);
// The same, then the copies of it in the second place's folder (when given), newest first.
QList<Entry> entriesOf(const QString& backupFile, const QString& secondFolder);

} // namespace backuphistory
