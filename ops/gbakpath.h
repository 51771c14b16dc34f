#pragma once

#include "ops/runcommand.h"

#include <QString>

// The two operations by gbak, run on this computer with the administrator account. Each finds
// gbak, logs its first line and the command, then everything gbak writes, and answers
// whether gbak succeeded. The caller logs the final line.

// Logs "Sauvegarde par Gbak.". An existing backup is replaced only once the new one is
// complete (see BackupReplacement).
bool BackupWithGbak(const QString& database, const QString& backupFile, const LogSink& log);

// Logs "Restauration par Gbak.". A failed restore into a file on this computer leaves no
// partial database behind (see NewDatabaseGuard).
bool RestoreWithGbak(const QString& backupFile, const QString& database, const LogSink& log);
