#pragma once

#include "ops/gbakpath.h"
#include "ops/runcommand.h"

#include <QString>

#include <functional>

// A restore into a database on a server (host:path) from a backup file of this computer. The
// server's restore service reads the file from this program as it goes and builds the
// database beside itself: many times faster than gbak, which sends the database row by row
// over the network. A server that does not offer it leaves the work to gbak.

enum class ServerRestoreResult {
    Restored,     // the service ended well and the new database is online
    Failed,       // the service ran and failed: all logged
    TargetExists, // the server refused to create a database that exists: nothing was touched
    NotOffered,   // the server did not take the request; nothing was sent, nothing was created
    Stopped,      // the user's stop ended it: the database it had begun was dropped
};

// The name under which the request asks the server to read the backup from this program.
// An older server takes it for one of its own files, cannot open it and so does not take the
// request; tests give another name to play such a server.
extern QString StreamedBackupName;

// Restores backupFile into database (host:path) through the server's restore service, with
// the administrator account of the settings. Never replaces an existing database. The
// service's lines reach log as they come; progress (when given) hears how many bytes of the
// backup the server has read. A raised stop ends the feeding within a second and the service
// with it. A restore that fails or is stopped leaves no database on the server.
using ByteProgress = std::function<void(qint64 done, qint64 total)>;

ServerRestoreResult RestoreThroughServerService(const QString& backupFile, const QString& database,
                                                const LogSink& log, const StopRequest* stop = nullptr,
                                                const ByteProgress& progress = {});

// The restore that runs on this computer when the database check did not succeed: through
// the server's restore service for a host:path name when the server offers it, with gbak
// otherwise (saying so in the log). A refusal of an existing database, by either, is left
// for the caller to show.
GbakRestoreResult RestoreFromThisComputer(const QString& backupFile, const QString& database,
                                          const LogSink& log, const StopRequest* stop = nullptr,
                                          const ByteProgress& progress = {});
