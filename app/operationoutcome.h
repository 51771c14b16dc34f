#pragma once

#include "ops/failurereason.h"

#include <QMetaObject>
#include <QString>

class TFMain;

// The end of one backup or restore in the log: on success a line that names the file made, its
// size, the time taken and, for a backup, whether it was verified; on failure a line with the
// reason, in French for the causes a user can act on, else in the tool's own words. The reason
// also goes to the journal. Lives for the time of the operation: the errors the window and the
// local database support show meanwhile are noted as they come.
class OperationOutcome {
public:
    // made: the file the operation makes (the backup, or the new database).
    OperationOutcome(TFMain& window, failurereason::Operation operation, const QString& made);
    ~OperationOutcome();
    OperationOutcome(const OperationOutcome&) = delete;
    OperationOutcome& operator=(const OperationOutcome&) = delete;

    // An error shown in a message window while the operation runs.
    void noteError(const QString& text);
    // The operation runs gbak: a gbak that cannot be found explains a failure.
    void noteGbakUsed() { m_gbakUsed = true; }
    // The backup was restored as a test and found good.
    void noteVerified(bool verified) { m_verified = verified; }
    // Why the test restore of the new backup failed.
    void noteVerificationProblem(const QString& problem) { m_verificationProblem = problem; }
    // The user cancelled the operation before anything was done: neither a success nor an error.
    void noteCancelled() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // The time the operation took, without the time its messages and questions were open.
    qint64 durationMs() const;

    // Writes the last line of the log (none when the user stopped the operation) and answers
    // the reason of a failure, empty otherwise.
    QString finish(bool succeeded);

private:
    QString failureReason() const;

    TFMain& m_window;
    failurereason::Operation m_operation;
    QString m_made;
    QString m_shownError;
    QString m_verificationProblem;
    bool m_gbakUsed = false;
    bool m_verified = false;
    bool m_cancelled = false;
    qint64 m_dialogMsBefore = 0;
    QMetaObject::Connection m_componentErrors;
};

namespace outcomeline {
// "✔ Fichier : <file> ; taille : 12,3 Mo ; durée : 00:04 ; vérifiée : oui"
QString backupMade(const QString& file, qint64 size, qint64 durationMs, bool verified);
// "✔ Base de données : <database> ; taille : 12,3 Mo ; durée : 00:04" (size -1: on a server)
QString databaseMade(const QString& database, qint64 size, qint64 durationMs);
// "✖ Erreur : <reason>"
QString failure(const QString& reason);
// "Restauration annulée : rien n'a été modifié." (no mark: not an error)
QString cancelled(failurereason::Operation operation);
} // namespace outcomeline
