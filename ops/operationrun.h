#pragma once

#include "ops/failurereason.h"
#include "ops/operationreport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

// The attachment parameters of the administrator's account of the settings.
QStringList administratorParams();

// How it ended, in a few words: "réussie", "échec : <reason>", "arrêtée par l'utilisateur"...
QString outcomeSummary(const OperationResult& result);

// What a backup and a restore job share: every line goes to the report and its last lines are
// kept, the first error is noted, and the end is said once (the outcome line, the journal's
// line) in the same words on every front end.
class OperationRun {
public:
    // journalName: "Sauvegarde" or "Restauration". made: the file the operation makes.
    OperationRun(OperationReport& report, failurereason::Operation operation, const QString& database,
                 const QString& backupFile, const QString& made);

    OperationReport& report() { return m_report; }

    void line(const QString& text);
    void lines(const QStringList& texts);
    // The tools' lines, kept for the reason of a failure.
    LogSink toolLog();
    // Shown to the user; the first one explains a failure.
    void error(const QString& text);
    // Shown already by someone else (the services' front end): only noted.
    void noteError(const QString& text);

    // The questions are over: the front end begins, the clock starts.
    void begin();
    StopRequest* stop() const { return m_stop; }
    bool stopped() const;

    // The run verifies an existing backup (made is that backup): its journal line says
    // "Vérification", its last line names the backup verified.
    void beVerification() { m_verification = true; }

    void noteGbakUsed() { m_gbakUsed = true; }
    void noteVerified(bool verified) { m_verified = verified; }
    void noteVerificationProblem(const QString& problem) { m_verificationProblem = problem; }
    // What became of the copy to the second place, for the last line.
    void noteCopy(const QString& summary) { m_copy = summary; }

    // Refused before anything began: the reason is shown, recorded, and the end reported.
    OperationResult refuse(const QString& reason);
    // The user answered no to the first question: nothing to record.
    OperationResult declined();
    // A backup that found the database as the backup made at `since` holds it: nothing made.
    OperationResult finishUnchanged(const QDateTime& since);
    // The end of an operation that began: its last line, the journal, the front end told.
    OperationResult finish(bool succeeded, bool cancelled = false);

private:
    OperationResult end(OperationResult result);
    qint64 durationMs() const;
    void keep(const QString& text);
    QString failureReason() const;

    OperationReport& m_report;
    failurereason::Operation m_operation;
    QString m_database;
    QString m_backupFile;
    QString m_made;
    QStringList m_tail;
    QString m_firstError;
    QString m_verificationProblem;
    QString m_copy;
    bool m_gbakUsed = false;
    bool m_verification = false;
    bool m_verified = false;
    bool m_begun = false;
    StopRequest* m_stop = nullptr;
    QElapsedTimer m_clock;
    qint64 m_answeringBefore = 0;
};
