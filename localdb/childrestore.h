#pragma once

#include "localdb/servicerunner.h"

#include <QString>

#include <atomic>

// A restore into a database file on this computer, run by the restore service of the
// in-process engine inside a helper process (gardebase-restore, among the program's installed
// helpers or beside the program in a build), so that it can be stopped: the engine cannot stop a
// restore service it runs itself.
namespace childrestore {

// The helper of the program in programFolder: in the installed tree's helpers folder, else beside
// the program; empty when it is in neither.
QString helperProgramFrom(const QString& programFolder);
// The helper of this program.
QString helperProgram();

// The work of a ServiceRunner: runs the helper and hands its lines on. Raises an EIBError
// with the service's text when the restore fails, or when `stop` is raised (the helper is
// then ended at once).
ServiceRunner::Work restoreWork(const QString& backupFile, const QString& databasePath,
                                const std::atomic_bool& stop);

} // namespace childrestore
