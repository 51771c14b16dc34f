#pragma once

#include "ops/runcommand.h"

#include <functional>

#include <QString>

// The two operations by gbak, run on this computer with the administrator account. Each finds
// gbak, logs its first line and the command, then everything gbak writes, and answers
// whether gbak succeeded. The caller logs the final line. A raised stop request ends gbak
// and counts as a failure.

// Logs "Sauvegarde par Gbak.". An existing backup is replaced only once the new one is
// complete (see BackupReplacement); the caller has checked that the replacement is possible.
// Once it is in place, the stop request is settled.
// Answers, for the new backup written under a temporary name, why it must not replace the
// previous one; empty when it may. toolLines: every line the backup wrote (gbak's or the
// services'), for what they tell of the backup.
using BackupCheck = std::function<QString(const QString& newBackupFile, const QStringList& toolLines)>;

// Told, as gbak begins, the temporary name it writes the new backup under.
using BackupWriting = std::function<void(const QString& newBackupFile)>;

bool BackupWithGbak(const QString& database, const QString& backupFile, const LogSink& log,
                    StopRequest* stop = nullptr, const BackupCheck& check = {},
                    const BackupWriting& writing = {});

enum class GbakRestoreResult {
    Restored,
    Failed,
    TargetExists, // the server refused to create a database that exists: nothing was touched
};

// Logs "Restauration par Gbak.". gbak creates the database and refuses one that exists. A
// database of this computer is restored under a temporary name beside it and named only once
// complete and online, never over a file. A failed or stopped restore leaves no partial
// database behind, on this computer or on a server (see NewDatabaseGuard).
GbakRestoreResult RestoreWithGbak(const QString& backupFile, const QString& database, const LogSink& log,
                                  const StopRequest* stop = nullptr);
