#pragma once

#include "ops/localdb/servicerunner.h"

#include <QString>

#include <atomic>

// A restore into a database file on this computer, run by the restore service of the
// in-process engine inside a helper process (gardebase-restore, beside the program), so that
// it can be stopped: the engine cannot stop a restore service it runs itself.
namespace childrestore {

// The helper beside the program; empty when it is not there.
QString helperProgram();

// The work of a ServiceRunner: runs the helper and hands its lines on. Raises an EIBError
// with the service's text when the restore fails, or when `stop` is raised (the helper is
// then ended at once).
ServiceRunner::Work restoreWork(const QString& backupFile, const QString& databasePath,
                                const std::atomic_bool& stop);

} // namespace childrestore
