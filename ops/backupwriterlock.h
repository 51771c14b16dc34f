#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One writer for one backup file at a time, whoever starts it (the window, a scheduled run of
// the command line, another copy of the program): a second backup to the same file would
// delete the first one's temporary file and both would fail. The lock is a file beside the
// backup, ".<name>.verrou", held while this run writes; a run that was killed leaves it behind,
// and the next one takes it over (its process is gone).
//
// Taking the lock is also what makes the leftovers of such a killed run safe to remove: the
// temporary files beside the backup ("<name>.en-cours-*") that belong to this user go then,
// and never while another run holds the lock.
class BackupWriterLock {
public:
    explicit BackupWriterLock(const QString& backupFile);
    ~BackupWriterLock();
    BackupWriterLock(const BackupWriterLock&) = delete;
    BackupWriterLock& operator=(const BackupWriterLock&) = delete;

    // Empty when this run may write the backup; otherwise, in French, which run holds it.
    QString refusal() const { return m_refusal; }

    // The lock file that guards backupFile.
    static QString lockFileFor(const QString& backupFile);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
};
