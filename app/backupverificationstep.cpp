/*
 * Counts the rows when the object is built, so it must be created before the backup starts; the
 * function from check then hands those counts to the trial verification of the new file. The
 * outcome stays in the members, where logSuccess and logProblem read it afterwards.
 */
#include "app/backupverificationstep.h"

#include "app/operationpanel.h"
#include "app/tfmain.h"
#include "settings/admincredentials.h"

#include <QCheckBox>

BackupVerification::BackupVerification(TFMain& window, const QString& database)
    : m_window(window), m_wanted(window.cbVerifierSauvegarde->isChecked()) {
    if (m_wanted)
        m_countProblem = backupverification::countRows(database, AdminUserName(), AdminPassword(), m_counts);
}

BackupCheck BackupVerification::check() {
    if (!m_wanted || !m_countProblem.isEmpty())
        return {};
    // The function keeps a pointer to this object, which must therefore outlive the backup that
    // calls it. An empty text means the new backup passed.
    return [this](const QString& newBackupFile) {
        m_window.AppendLog(QStringLiteral("Vérification de la sauvegarde..."));
        m_problem = backupverification::verify(newBackupFile, m_counts, m_window.Operation->stopRequest());
        m_done = m_problem.isEmpty();
        return m_problem;
    };
}

void BackupVerification::logSuccess() {
    // Unchecked: the log stays as the backup itself writes it.
    if (!m_wanted)
        return;
    if (m_done)
        m_window.AppendLog(QStringLiteral("Sauvegarde vérifiée."));
    else
        m_window.AppendLog(QStringLiteral("Sauvegarde non vérifiée : impossible de compter les lignes de la "
                                          "base (%1).")
                               .arg(m_countProblem.trimmed()));
}

void BackupVerification::logProblem() {
    if (!m_problem.isEmpty() && !m_window.Operation->stopped())
        m_window.AppendLog(m_problem + QStringLiteral(" La sauvegarde précédente est conservée."));
}
