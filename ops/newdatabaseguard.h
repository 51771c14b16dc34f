#pragma once

#include <QString>

// A restore creates a database that did not exist. When it fails half-way the tools leave a
// partial file under the target's name; for a target on this computer that file is removed,
// so that a failed restore leaves the disk as it found it.
class NewDatabaseGuard {
public:
    // Remembers whether database is a file on this computer that does not exist yet.
    explicit NewDatabaseGuard(const QString& database);

    // After a failed restore: removes the file that the restore created, and nothing else.
    void discardPartialDatabase();

private:
    QString m_database;
    bool m_removable = false;
};
