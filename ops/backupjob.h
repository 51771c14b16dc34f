#pragma once

#include "ops/datedcopies.h"
#include "ops/operationreport.h"
#include "ops/secondplace.h"

#include <QString>

// One backup of a database into a backup file, the whole sequence, whoever asks for it (the
// window's "Sauvegarde", the command line, a scheduled run): the refusals, the question, the
// folder, the one writer, the replacement check, the dated copies, the way (the services of the
// in-process engine for a file of this computer, gbak otherwise), the header check, the
// verification, the last lines and the journal. The previous backup is replaced only by a new
// one that is complete (and verified, when asked); a stop or a failure leaves it as it was.
struct BackupJob {
    // As the user typed them: the question quotes them; the work uses them trimmed, a relative
    // name made full.
    QString database;
    QString backupFile;
    bool verify = false;
    // Dated copies of the previous backups kept besides it; by default none.
    datedcopies::Keeping keep;
    // Where a proven copy of the new backup goes too, off this computer's disk; none when empty.
    // A copy that cannot be made never spoils the backup: the last line says why.
    secondplace::Place copyTo;

    OperationResult run(OperationReport& report) const;
};
