/*
 * Carries one backup or restore from its first message to its journal entry, standing between the
 * job and its OperationReport. Lines and errors pass through to the report, while the recent lines
 * and the first error are kept here for failureReason() to explain a failure. A job that goes
 * ahead calls begin(), then finish() or finishUnchanged(); one that does not ends with refuse() or
 * declined(). Except for declined(), these endings go through end(), which writes the journal
 * before telling the report that it is over.
 */
#include "ops/operationrun.h"

#include "localdb/stoprequest.h"
#include "ops/findgbak.h"
#include "ops/operationjournal.h"
#include "ops/outcomeline.h"
#include "settings/admincredentials.h"
#include "settings/usersettings.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// The output kept for the reason of a failure: enough for the last lines of any tool.
constexpr qsizetype LinesKept = 400;

} // namespace

QStringList administratorParams() {
    return {QStringLiteral("user_name=") + AdminUserName(), QStringLiteral("password=") + AdminPassword()};
}

QString outcomeSummary(const OperationResult& result) {
    using Status = OperationResult::Status;
    switch (result.status) {
    case Status::Succeeded:
        return result.unchanged ? outcomeline::UnchangedSummary : QStringLiteral("réussie");
    case Status::Stopped:
        return QStringLiteral("arrêtée par l'utilisateur");
    case Status::Cancelled:
        return QStringLiteral("annulée par l'utilisateur : rien n'a été modifié");
    case Status::Declined:
        return QStringLiteral("non demandée : rien n'a été modifié");
    case Status::Failed:
        break;
    }
    return QStringLiteral("échec : ") + result.reason;
}

// The clock starts here too, so durationMs() has a starting point even before begin() sets it
// again.
OperationRun::OperationRun(OperationReport& report, failurereason::Operation operation,
                           const QString& database, const QString& backupFile, const QString& made)
    : m_report(report), m_operation(operation), m_database(database), m_backupFile(backupFile), m_made(made) {
    m_clock.start();
    m_answeringBefore = m_report.answeringMs();
}

void OperationRun::keep(const QString& text) {
    m_tail << text;
    if (m_tail.size() > LinesKept)
        m_tail.remove(0, m_tail.size() - LinesKept);
}

void OperationRun::line(const QString& text) {
    keep(text);
    m_report.line(text);
}

void OperationRun::lines(const QStringList& texts) {
    for (const QString& text : texts)
        line(text);
}

// Both receivers are given, so a batch from a tool reaches the report as a batch. They capture
// this: the sink must not be used once the run is gone.
LogSink OperationRun::toolLog() {
    const LogSink shown = m_report.toolLog();
    return LogSink(
        [this, shown](const QString& text) {
            keep(text);
            shown(text);
        },
        [this, shown](const QStringList& texts) {
            for (const QString& text : texts)
                keep(text);
            shown.lines(texts);
        });
}

void OperationRun::error(const QString& text) {
    noteError(text);
    m_report.error(text);
}

void OperationRun::noteError(const QString& text) {
    // The first error is the cause; what follows is its consequence.
    if (m_firstError.isEmpty())
        m_firstError = text;
}

// The order counts: the report is asked for its stop request only after begins(). Clock and
// answering time are then taken afresh, which leaves the time before this call out of the
// duration.
void OperationRun::begin() {
    m_report.begins();
    m_begun = true;
    m_stop = m_report.stopRequest();
    m_clock.start();
    m_answeringBefore = m_report.answeringMs();
}

bool OperationRun::stopped() const {
    return m_stop && m_stop->raised();
}

// Works from what has been kept so far, so callers ask for it before they add the outcome line to
// the tail.
QString OperationRun::failureReason() const {
    failurereason::Evidence evidence;
    evidence.firstError = m_firstError;
    evidence.output = m_tail.join(QLatin1Char('\n'));
    evidence.verificationProblem = m_verificationProblem;
    evidence.gbak = m_gbakUsed ? FindGbak() : QString();
    return failurereason::reasonOf(m_operation, evidence);
}

// The time the operation took, without the time its messages and questions were open.
qint64 OperationRun::durationMs() const {
    // With 90000 ms on the clock and an answering time that went from 5000 to 35000, the result is
    // 90000 - 30000 = 60000. A negative difference becomes 0.
    return std::max<qint64>(0, m_clock.elapsed() - (m_report.answeringMs() - m_answeringBefore));
}

// The error is noted first, since failureReason() draws on it. begun stays false, and the outcome
// line is only put in the result, not sent to the log.
OperationResult OperationRun::refuse(const QString& reason) {
    error(reason);
    OperationResult result;
    result.status = OperationResult::Status::Failed;
    result.reason = failureReason();
    result.outcomeLine = outcomeline::failure(result.reason);
    return end(result);
}

OperationResult OperationRun::declined() {
    OperationResult result;
    result.status = OperationResult::Status::Declined;
    m_report.ends(result);
    return result;
}

// Success is tested first, so a stop raised too late to matter does not hide a finished operation;
// a stop in turn comes before a cancellation. Stopped leaves the outcome line empty, so no last
// line is logged.
OperationResult OperationRun::finish(bool succeeded, bool cancelled) {
    OperationResult result;
    result.begun = true;
    const qint64 durationMs = this->durationMs();
    if (succeeded) {
        result.status = OperationResult::Status::Succeeded;
        const QFileInfo made(m_made);
        const qint64 size = made.isFile() ? made.size() : -1;
        if (m_verification)
            result.outcomeLine = outcomeline::backupVerified(m_made, size, durationMs);
        else if (m_operation == failurereason::Operation::Backup)
            result.outcomeLine = outcomeline::backupMade(m_made, size, durationMs, m_verified, m_copy);
        else
            result.outcomeLine = outcomeline::databaseMade(m_made, size, durationMs);
    } else if (stopped()) {
        result.status = OperationResult::Status::Stopped;
    } else if (cancelled) {
        result.status = OperationResult::Status::Cancelled;
        result.outcomeLine = outcomeline::cancelled(m_operation);
    } else {
        result.status = OperationResult::Status::Failed;
        result.reason = failureReason();
        result.outcomeLine = outcomeline::failure(result.reason);
    }
    if (!result.outcomeLine.isEmpty())
        line(result.outcomeLine);
    return end(result);
}

// Reports begun as true, so it belongs after begin().
OperationResult OperationRun::finishUnchanged(const QDateTime& since) {
    OperationResult result;
    result.begun = true;
    result.status = OperationResult::Status::Succeeded;
    result.unchanged = true;
    result.outcomeLine = outcomeline::unchanged(since);
    line(result.outcomeLine);
    return end(result);
}

OperationResult OperationRun::end(OperationResult result) {
    operationjournal::Entry entry;
    entry.when = QDateTime::currentDateTime();
    entry.operation = m_verification                                    ? QStringLiteral("Vérification")
                      : m_operation == failurereason::Operation::Backup ? QStringLiteral("Sauvegarde")
                                                                        : QStringLiteral("Restauration");
    entry.database = m_database;
    entry.backupFile = m_backupFile;
    entry.durationMs = m_begun ? durationMs() : 0;
    const QFileInfo made(m_made);
    // An unchanged database made nothing: the backup file there is an older run's.
    if (result.succeeded() && !result.unchanged && made.isFile())
        entry.size = made.size();
    entry.outcome = outcomeSummary(result);
    // A journal that cannot be written is said where the operation's lines go: it is then the
    // only trace of the operation.
    if (const QString problem = operationjournal::appendOrSayWhy(SettingsFolder(), entry);
        !problem.isEmpty()) {
        // Before begin() the log must stay as it was, so the problem goes out as a message. It
        // bypasses error(), which would note it as a possible cause of failure.
        if (m_begun)
            line(problem);
        else
            m_report.error(problem);
    }
    m_report.ends(result);
    return result;
}
