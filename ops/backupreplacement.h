#pragma once

#include <QString>

// A new backup that must not cost the user the one they already have. The tool writes into a
// temporary file in the backup's own folder; only once it has succeeded does that file take
// the backup's name, replacing the old backup in one step. Otherwise the old backup stays as
// it was and the temporary file is removed.
//
// This applies when the backup's folder exists on this computer; for any other name the tool
// writes the backup itself, as before.
class BackupReplacement {
public:
    explicit BackupReplacement(const QString& backupFile);
    ~BackupReplacement();
    BackupReplacement(const BackupReplacement&) = delete;
    BackupReplacement& operator=(const BackupReplacement&) = delete;

    // The file the tool must write.
    QString workingPath() const { return m_temporary.isEmpty() ? m_target : m_temporary; }

    // After the tool succeeded: the new backup takes the backup's name. False, with the old
    // backup untouched and the temporary file removed, when that cannot be done.
    bool commit();

    // After the tool failed: removes whatever it left in the temporary file.
    void discard();

private:
    QString m_target;
    QString m_temporary;
};
