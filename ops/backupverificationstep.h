#pragma once

#include "ops/backuprecord.h"
#include "ops/backupverification.h"
#include "ops/gbakpath.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class OperationReport;
class StopRequest;

// The verification of one backup, when it is asked for ("Vérifier la sauvegarde" in the
// window, --verifier on the command line): the new backup is restored as a test before it
// replaces the previous one, each table holding the rows the backup says it wrote, and the log
// says how it went. Asked for or not, the rows the backup wrote go to its record.
class BackupVerification {
public:
    using Log = std::function<void(const QString& line)>;

    // Its lines go to log; its phase and its test restore's lines to the report's progress.
    BackupVerification(bool wanted, const QString& database, Log log, const StopRequest* stop,
                       OperationReport* progress = nullptr);

    // The user tables of the database, as read for the verification; 0 when not read.
    int tableCount() const { return m_wanted && m_countProblem.isEmpty() ? int(m_tables.size()) : 0; }

    // What decides whether the new backup may replace the previous one (always yes when not
    // verifying); it also takes the rows the backup wrote from its lines.
    BackupCheck check();

    // At the end of a backup that succeeded: "Sauvegarde vérifiée." (or why it was not verified).
    void logSuccess();
    // At the end of a backup that failed: why the new backup cannot be restored, if that was it.
    void logProblem();
    // The new backup was restored as a test and found good.
    bool verified() const { return m_done; }
    // Why the test restore found the new backup bad; empty when it did not.
    QString problem() const { return m_problem; }

    // For the new backup's record: the rows the backup wrote (none when its lines did not say),
    // the engine that holds the database, and the verification (none when not made).
    std::optional<backupverification::RowCounts> counts() const;
    QString engineVersion() const { return m_engineVersion; }
    std::optional<backuprecord::Verification> verification() const;

private:
    bool stopped() const;

    Log m_log;
    // The verification is a phase of its own, with its own measure.
    OperationReport* m_progress;
    const StopRequest* m_stop;
    bool m_wanted;
    bool m_done = false;
    QString m_countProblem;
    QString m_problem;
    backupverification::RowCounts m_tables;
    std::optional<backupverification::RowCounts> m_counts;
    QString m_engineVersion;
    QDateTime m_when;
    backupverification::Findings m_findings;
};
