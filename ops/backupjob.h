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
    // A database of this computer that another program holds (Lignorama open at the scheduled
    // time) is tried again this many times more, after pauseMs each time, before the run says
    // it was in use. None by default: a user at the window is told at once.
    struct WhileInUse {
        int retries = 0;
        int pauseMs = 60 * 1000;
    } whileInUse;

    // Only if the database changed: a database of this computer still in the state that the
    // current backup's record keeps (that backup verified, its bytes those verified) is not backed
    // up again; the run says so and succeeds with `unchanged`. Anything less sure is a change.
    bool onlyIfChanged = false;

    OperationResult run(OperationReport& report) const;
};
