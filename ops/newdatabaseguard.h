#pragma once

#include <QString>
#include <QStringList>

// A restore creates a database that did not exist. When it fails half-way the tools leave a
// partial file under the target's name (a server leaves it in its own folder); that database
// goes, so that a failed or stopped restore leaves the disk as it found it.
class NewDatabaseGuard {
public:
    // Remembers whether database does not exist yet: a file on this computer, or a database
    // that the server of a host:path name says it has no file for (serverParams: user_name,
    // password). Only such a database is ever removed.
    explicit NewDatabaseGuard(const QString& database, const QStringList& serverParams = {});

    // After a failed restore: removes the database that the restore created, and nothing else.
    // A server's database is dropped through the server, once the restore's own attachment
    // has gone; empty when nothing is left, otherwise why it stays.
    QString discardPartialDatabase();

private:
    QString m_database;
    QStringList m_serverParams;
    bool m_removable = false;
    bool m_onServer = false;
};
