#pragma once

#include <QString>

// Firebird fixtures made by the tests themselves, with the real tools.
namespace fixtures {

// Creates a small database with the structure of a Lignorama database (the
// table T_VERSION_BASE and a few data tables holding a few rows). With
// withVersionTable false, the data tables only. Returns an empty text on
// success, otherwise what went wrong. `name` may be a local path or a server
// name ("localhost/3057:/tmp/x.fdb"); the password is used for a server.
QString createLignoramaDatabase(const QString& name, bool withVersionTable = true,
                                const QString& password = QStringLiteral("vortexpin"));

// Runs isql-fb with a script on a database; returns its output (stdout and stderr).
QString runIsql(const QString& database, const QString& script,
                const QString& password = QStringLiteral("vortexpin"));

// The first column of the first row of a query, read with isql-fb; empty when none.
QString queryFirstValue(const QString& database, const QString& sql,
                        const QString& password = QStringLiteral("vortexpin"));

// gbak -B of a database into a backup file; empty text on success, else gbak's output.
QString gbakBackup(const QString& database, const QString& backupFile,
                   const QString& password = QStringLiteral("vortexpin"));

// The loopback test server ("localhost/<port>") and its SYSDBA password, from
// GARDEBASE_TEST_FB_SERVER and GARDEBASE_TEST_FB_PASSWORD (scripts/test sets
// them). Empty when unset: tests that need the server must then fail.
QString testServer();
QString testServerPassword();

} // namespace fixtures
