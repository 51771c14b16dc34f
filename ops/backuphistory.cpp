/*
 * Lists the restorable backups of one file by pairing each path found on disk with its record. The
 * one-folder entriesOf() does the search, and the two-folder form runs it again on the second
 * folder and relabels what it finds.
 */
#include "ops/backuphistory.h"

#include "ops/datedcopies.h"

#include <QDir>
#include <QFileInfo>

namespace backuphistory {

namespace {

Entry entryFor(const QString& path, bool current, const QDateTime& namedTime) {
    const QFileInfo file(path);
    Entry entry;
    entry.path = path;
    entry.current = current;
    entry.size = file.size();
    const backuprecord::ReadResult read = backuprecord::read(path);
    entry.record = read.record;
    entry.recordProblem = read.problem;
    // The date comes from the record first, then from namedTime, and last from the file's
    // modification time, which a plain copy may change.
    if (entry.record && entry.record->made.isValid())
        entry.made = entry.record->made;
    else
        entry.made = namedTime.isValid() ? namedTime : file.lastModified();
    return entry;
}

} // namespace

QList<Entry> entriesOf(const QString& backupFile) {
    QList<Entry> entries;
    const QFileInfo backup(backupFile);
    if (backup.isFile() && !backup.isSymLink())
        entries.append(entryFor(backup.absoluteFilePath(), true, QDateTime()));
    const QList<datedcopies::DatedCopy> copies = datedcopies::datedCopiesOf(backupFile);
    // Walked backwards to put the newest copy first.
    for (auto copy = copies.crbegin(); copy != copies.crend(); ++copy)
        entries.append(entryFor(copy->path, false, copy->made));
    return entries;
}

QList<Entry> entriesOf(const QString& backupFile, const QString& secondFolder) {
    QList<Entry> entries = entriesOf(backupFile);
    if (secondFolder.isEmpty())
        return entries;
    QList<Entry> there = entriesOf(QDir(secondFolder).filePath(QFileInfo(backupFile).fileName()));
    for (Entry& entry : there) {
        entry.offThisComputer = true;
        // The search marks the plain-named file there as current too; only the one beside
        // backupFile may keep that mark.
        entry.current = false;
    }
    return entries + there;
}

} // namespace backuphistory
