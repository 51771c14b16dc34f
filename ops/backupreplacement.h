#pragma once

#include <QString>

// A new backup that must not cost the user the one they already have. The tool writes into a
// temporary file in the backup's own folder; only once it has succeeded, and what it wrote
// begins as a backup does, does that file take the backup's name, replacing the old backup in
// one step. Otherwise the old backup stays as it was and the temporary file is removed.
//
// When the backup's folder does not exist the tool is given the backup's name itself: it
// cannot create the file there either, and no old backup can be lost.
class BackupReplacement {
public:
    explicit BackupReplacement(const QString& backupFile);
    ~BackupReplacement();
    BackupReplacement(const BackupReplacement&) = delete;
    BackupReplacement& operator=(const BackupReplacement&) = delete;

    // False when the backup's folder exists but no file can be created in it: the tool would
    // have to write over the old backup, which must not happen.
    bool possible() const { return !m_refused; }

    // The file the tool must write.
    QString workingPath() const { return m_temporary.isEmpty() ? m_target : m_temporary; }

    // After the tool succeeded: the new backup takes the backup's name. False, with the old
    // backup untouched and the temporary file removed, when that cannot be done or what the
    // tool wrote is not a backup.
    bool commit();

    // Why commit() failed, in French; empty before.
    QString problem() const { return m_problem; }

    // After the tool failed: removes whatever it left in the temporary file.
    void discard();

private:
    QString m_target;
    QString m_temporary;
    QString m_problem;
    bool m_refused = false;
};
