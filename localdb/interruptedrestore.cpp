/*
 * Settles what a restore of a local database left behind when it was cut short, and returns the
 * lines to show the user. A lock file or a set-aside mark is the sign that there is something to
 * do. Under the lock, temporary files are removed, then the presence of the kept file and of the
 * database decides whether the old one is offered back, reported as kept or reported missing.
 */
#include "localdb/interruptedrestore.h"

#include "localdb/asiderestore.h"
#include "localdb/restoremarks.h"
#include "localdb/restoretarget.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "text/formatargs.h"

#include <QFileInfo>

namespace interruptedrestore {

using namespace u_restorestrings;

QStringList settle(const QString& database, const std::function<bool(const QString& question)>& askPutBack) {
    if (!platform::isLocalDatabasePath(database, platform::nativePathStyle()))
        return {};
    const QString mark = restoremarks::setAsideMarkFor(database);
    if (!QFileInfo::exists(restoremarks::lockFileFor(database)) && !QFileInfo::exists(mark))
        return {};
    // Held until everything is settled; a restore that runs now keeps its files.
    const RestoreLock lock(database);
    if (lock.takenByAnother())
        return {};

    QStringList lines;
    // Measured before the removal below, which would leave nothing to report.
    if (restoretarget::bytesWrittenBeside(database) > 0)
        lines << FormatArgs(rb_interrupted_restore_temporary_removed, {database});
    restoretarget::removeLeftoversBeside(database);

    const QString kept = restoremarks::readSetAsideMark(database);
    const bool keptThere = !kept.isEmpty() && QFileInfo::exists(kept);
    const bool named = QFileInfo::exists(database);
    // The question is asked only when the old file is there and its name is free, so that putting
    // it back replaces nothing.
    if (keptThere && !named) {
        if (askPutBack(FormatArgs(rb_interrupted_restore_put_back_question, {database, kept}))) {
            const QString problem = asiderestore::putBack(kept, database);
            lines << (problem.isEmpty()
                          ? FormatArgs(rb_old_database_put_back, {database})
                          : QString(problem).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        } else {
            // After a refusal the mark still goes, so the question does not come back; this line
            // tells the user where the old file is.
            lines << FormatArgs(rb_interrupted_restore, {database})
                  << FormatArgs(rb_old_database_set_aside, {kept});
        }
    } else if (keptThere) {
        // The restored database takes the name last of all, once it is complete.
        lines << FormatArgs(rb_interrupted_restore_after_its_end, {database})
              << FormatArgs(rb_old_database_set_aside, {kept});
    } else if (!kept.isEmpty() && !named) {
        // Neither file is there: nothing can be put back, and both names are reported.
        lines << FormatArgs(rb_interrupted_restore_kept_missing, {database, kept});
    }
    // Otherwise the restore ended before the old database was moved: it is where it was.
    restoremarks::removeSetAsideMark(database);
    return lines;
}

} // namespace interruptedrestore
