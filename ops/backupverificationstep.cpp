#include "ops/backupverificationstep.h"

#include "localdb/stoprequest.h"
#include "ops/meanwhile.h"
#include "ops/operationreport.h"
#include "settings/admincredentials.h"

BackupVerification::BackupVerification(bool wanted, const QString& database, Log log, const StopRequest* stop,
                                       OperationReport* progress)
    : m_log(std::move(log)), m_progress(progress), m_stop(stop), m_wanted(wanted) {
    if (!m_wanted)
        return;
    // Only the tables and the engine: the rows are those the backup itself says it wrote, which
    // costs nothing, where counting them here would read the whole database once more.
    const QString user = AdminUserName();
    const QString password = AdminPassword();
    meanwhile::run([&] {
        m_countProblem = backupverification::listTables(database, user, password, m_tables, &m_engineVersion);
    });
}

bool BackupVerification::stopped() const {
    return m_stop && m_stop->raised();
}

BackupCheck BackupVerification::check() {
    return [this](const QString& newBackupFile, const QStringList& toolLines) {
        m_counts = backupverification::writtenRows(toolLines);
        // Never a verification that compares nothing: without the backup's counts the backup
        // stays unverified, as when the tables cannot be read.
        if (m_wanted && m_countProblem.isEmpty() && !m_counts && !m_tables.isEmpty())
            m_countProblem = QStringLiteral("la sauvegarde n'a pas dit combien de lignes elle a écrites");
        if (!m_wanted || !m_countProblem.isEmpty())
            return QString();
        m_log(QStringLiteral("Vérification de la sauvegarde..."));
        Log restoreLine;
        if (m_progress) {
            m_progress->verificationBegins(tableCount());
            restoreLine = [progress = m_progress](const QString& line) { progress->progressLine(line); };
        }
        m_when = QDateTime::currentDateTime();
        m_findings = {};
        m_problem = backupverification::verify(newBackupFile, m_counts, m_stop, restoreLine, &m_findings);
        m_done = m_problem.isEmpty();
        return m_problem;
    };
}

void BackupVerification::logSuccess() {
    // Unchecked: the log stays as the backup itself writes it.
    if (!m_wanted)
        return;
    if (m_done)
        m_log(QStringLiteral("Sauvegarde vérifiée."));
    else
        m_log(QStringLiteral("Sauvegarde non vérifiée : impossible de compter les lignes de la "
                             "base (%1).")
                  .arg(m_countProblem.trimmed()));
}

void BackupVerification::logProblem() {
    // Its own line: the problem may end with the last line the test restore received.
    if (!m_problem.isEmpty() && !stopped()) {
        m_log(m_problem);
        m_log(QStringLiteral("La sauvegarde précédente est conservée."));
    }
}

std::optional<backupverification::RowCounts> BackupVerification::counts() const {
    return m_counts;
}

std::optional<backuprecord::Verification> BackupVerification::verification() const {
    if (!m_done)
        return std::nullopt;
    backuprecord::Verification verification;
    verification.when = m_when;
    verification.good = true;
    verification.online = m_findings.online;
    verification.compare(m_counts, m_findings.restored);
    return verification;
}
