#pragma once

#include "ops/backupverification.h"
#include "ops/gbakpath.h"

#include <QString>

class TFMain;

// The verification of one backup from the main window, when its box "Vérifier la sauvegarde"
// is checked: the rows of the database are counted before the backup, the new backup is
// restored as a test before it replaces the previous one, and the log says how it went.
class BackupVerification {
public:
    BackupVerification(TFMain& window, const QString& database);

    // What decides whether the new backup may replace the previous one; none when not verifying.
    BackupCheck check();

    // At the end of a backup that succeeded: "Sauvegarde vérifiée." (or why it was not verified).
    void logSuccess();
    // At the end of a backup that failed: why the new backup cannot be restored, if that was it.
    void logProblem();
    // The new backup was restored as a test and found good.
    bool verified() const { return m_done; }

private:
    TFMain& m_window;
    bool m_wanted;
    bool m_done = false;
    QString m_countProblem;
    QString m_problem;
    backupverification::RowCounts m_counts;
};
