#pragma once

#include <QString>
#include <QStringList>

// The empty-database archive from which a missing database is created: a gbak
// backup, or else an SQL script.
namespace emptydbarchive {

// Whether the file begins as a gbak backup does: a backup record, then the
// backup format attribute (4 bytes long) with a plausible format version.
bool isGbakBackupFile(const QString& path);

// The statements of an SQL script, in order, without their terminators and
// comments. "SET TERM" changes the terminator; "CREATE DATABASE" and "CONNECT"
// statements are left out (the database exists and is attached); "COMMIT" and
// "ROLLBACK" are kept as statements.
QStringList splitSqlScript(const QString& script);

} // namespace emptydbarchive
