#pragma once

#include "ops/operationreport.h"

#include <QString>

// One restore of a backup file into a database, the whole sequence, whoever asks for it (the
// window's "Restauration", the command line): the refusals, the one question (a new database,
// or an existing database of this computer moved aside first), the one restore of a file at a
// time, the way (the local services, the server's restore service, gbak), the last lines and the
// journal. A restore never writes over a database: a new one is made under a temporary name and
// named at the end; a database moved aside gets its name back whatever way the restore fails.
struct RestoreJob {
    // As the user typed them: the questions quote them; the work uses them trimmed, a relative
    // name made full.
    QString database;
    QString backupFile;
    // Through the services of the in-process engine; otherwise the server's restore service for
    // a host:path name when it offers it, else gbak.
    bool throughLocalServices = false;
    // The backup is a copy off this computer (a USB disk, a share): it is brought back here first,
    // proven by its record, restored from here, and the copy here removed.
    bool copyHereFirst = false;

    OperationResult run(OperationReport& report) const;
};
