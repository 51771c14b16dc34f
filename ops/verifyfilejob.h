#pragma once

#include "ops/operationreport.h"

#include <QString>

// The proof that an existing backup still restores, whoever asks for it (the command line's
// --verifier-fichier, later the window's list of backups): its SHA-256 against its record,
// when it has one (bytes changed since are a failure: the test restore is not even tried),
// then a test restore compared with the rows the record counted (with none, the restore alone
// decides). The record's verification is then rewritten with what was found; a backup without
// a record gets one. Nothing else is touched; a stop leaves the record as it was. Its journal
// line says "Vérification".
struct VerifyFileJob {
    // As the user typed it; the work uses it trimmed, a relative name made full.
    QString backupFile;

    OperationResult run(OperationReport& report) const;
};
