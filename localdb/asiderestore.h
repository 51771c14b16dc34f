#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A restore onto a database of this computer that exists: the database is first moved aside
// beside itself, the restore then creates a new one under its name, and whatever way the
// restore fails or is stopped, the old file gets its name back, untouched.
namespace asiderestore {

// "<folder><name>_avant-restauration_AAAA-MM-JJ_HHMMSS<extension>" for the database, at `when`.
QString asideNameFor(const QString& database, const QDateTime& when);

// Gives the old database kept under keptName its name back, never over a file. Empty on
// success, otherwise why it stays under its kept name (French).
QString putBack(const QString& keptName, const QString& database);

} // namespace asiderestore

class DatabaseSetAside {
public:
    // Moves the database file aside, unless a program has it open (params: the attachment's
    // "name=value" lines for the check). A rename that never replaces a file: when the name is
    // taken, "-2", "-3"... follow the time. The kept name is recorded beside the database first
    // (see restoremarks) and the record goes once the database is back or kept: a restore
    // killed meanwhile is found, and the old database put back, at the window's next start.
    DatabaseSetAside(const QString& database, const QStringList& params, const QDateTime& when);
    // Puts the database back unless it was kept or already put back.
    ~DatabaseSetAside();
    DatabaseSetAside(const DatabaseSetAside&) = delete;
    DatabaseSetAside& operator=(const DatabaseSetAside&) = delete;

    bool isAside() const { return m_aside; }
    // Why it was not moved (French); empty once it is aside.
    QString problem() const { return m_problem; }
    QString database() const { return m_database; }
    QString keptName() const { return m_keptName; }

    // The restore succeeded: the old database stays under its kept name.
    void keep();
    // Gives the old database its name back, never over a file. Empty on success (or when there
    // is nothing to put back), otherwise why it stays under its kept name.
    QString putBack();

private:
    QString m_database;
    QString m_keptName;
    QString m_problem;
    bool m_aside = false;
};
