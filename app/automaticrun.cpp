#include "app/automaticrun.h"

#include "app/desktopnotification.h"
#include "ops/automaticbackup.h"
#include "ops/operationrun.h"
#include "ops/outcomeline.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

// Why it failed, on one line: the first line of the reason, or of the outcome line without its mark.
QString failureLine(const OperationResult& result) {
    QString reason = result.reason;
    if (reason.isEmpty()) {
        reason = result.outcomeLine.isEmpty() ? QStringLiteral("Sauvegarde ") + outcomeSummary(result)
                                              : result.outcomeLine;
        if (reason.startsWith(outcomeline::FailureMark))
            reason = reason.mid(outcomeline::FailureMark.size());
    }
    return reason.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

void endAutomaticRun(const commandline::Request& request, const OperationResult& result,
                     const std::function<void(const QString&)>& print) {
    using Outcome = automaticbackup::LastRun::Outcome;
    automaticbackup::LastRun run;
    run.when = QDateTime::currentDateTime();
    run.outcome = !result.succeeded() ? Outcome::Failed
                  : result.unchanged  ? Outcome::Unchanged
                                      : Outcome::Succeeded;
    run.database = request.database;
    run.backupFile = request.backupFile;
    // A stopped run has no outcome line: its summary says what happened.
    run.text = result.outcomeLine.isEmpty() ? QStringLiteral("Sauvegarde ") + outcomeSummary(result)
                                            : result.outcomeLine;
    const QString problem = automaticbackup::noteLastRun(run);
    if (!problem.isEmpty())
        print(QStringLiteral("Attention : ") + problem + QLatin1Char('.'));
    // A run stopped by a request to end (the session closing, the computer shutting down) is kept
    // as failed for the next check at login, but told to nobody now: the desktop is going away.
    if (run.outcome != Outcome::Failed || result.status == OperationResult::Status::Stopped)
        return;
    desktopnotification::show(
        {QStringLiteral("La sauvegarde automatique a échoué"),
         failureLine(result) + QStringLiteral("\nOuvrez Gardebase pour faire une sauvegarde.")},
        print, QCoreApplication::applicationFilePath());
}
