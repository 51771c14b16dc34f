/*
 * Turns the end of a backup or restore into the last log line and, for a failure, a reason handed
 * back to the caller. The object registers with the window when built and gathers errors and notes
 * while the operation runs; finish() then looks at a stop, a cancel without success and the
 * success flag, in that order, and words its line through the outcomeline functions. Only a
 * failure leads to failureReason(), which passes what was gathered to failurereason::reasonOf().
 */
#include "app/operationoutcome.h"

#include "app/logkeeper.h"
#include "app/logmarks.h"
#include "app/operationpanel.h"
#include "app/tfmain.h"
#include "dialogs/dialogtime.h"
#include "ops/findgbak.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/operationjournal.h"
#include "resources/u_restorestrings.h"

#include <QFileInfo>

#include <algorithm>

namespace outcomeline {

QString backupMade(const QString& file, qint64 size, qint64 durationMs, bool verified) {
    return logmarks::SuccessMark + QStringLiteral("Fichier : %1 ; taille : %2 ; durée : %3 ; vérifiée : %4")
                                       .arg(file, operationjournal::sizeText(size), elapsedText(durationMs),
                                            verified ? QStringLiteral("oui") : QStringLiteral("non"));
}

QString databaseMade(const QString& database, qint64 size, qint64 durationMs) {
    // Zero is a real size here; only a negative one, which finish() passes when it finds no such
    // file, is worded as unknown.
    const QString sizeText =
        size < 0 ? QStringLiteral("inconnue (sur le serveur)") : operationjournal::sizeText(size);
    return logmarks::SuccessMark + QStringLiteral("Base de données : %1 ; taille : %2 ; durée : %3")
                                       .arg(database, sizeText, elapsedText(durationMs));
}

QString failure(const QString& reason) {
    return logmarks::FailureMark + QStringLiteral("Erreur : ") + reason;
}

QString cancelled(failurereason::Operation operation) {
    return operation == failurereason::Operation::Restore
               ? u_restorestrings::rb_restore_cancelled
               : QStringLiteral("Sauvegarde annulée : rien n'a été modifié.");
}

} // namespace outcomeline

namespace {

// The operation's output read back for its error: enough for the last lines of any tool.
constexpr qint64 OutputTailBytes = 256 * 1024;

} // namespace

OperationOutcome::OperationOutcome(TFMain& window, failurereason::Operation operation, const QString& made)
    : m_window(window), m_operation(operation), m_made(made), m_dialogMsBefore(DialogTime::totalMs()) {
    // The window reaches the outcome through this pointer, so errors it shows from here on are
    // noted too.
    m_window.m_outcome = this;
    // The lambda has no receiver object whose end would break the connection, so the handle is
    // kept for the destructor to disconnect.
    m_componentErrors = QObject::connect(m_window.UIBRestore, &TIBLocalDBSupport::errorShown,
                                         [this](const QString& text) { noteError(text); });
}

OperationOutcome::~OperationOutcome() {
    QObject::disconnect(m_componentErrors);
    // Left alone when another outcome has since taken the place.
    if (m_window.m_outcome == this)
        m_window.m_outcome = nullptr;
}

void OperationOutcome::noteError(const QString& text) {
    // The first error is the cause; what follows is its consequence.
    if (m_shownError.isEmpty())
        m_shownError = text;
}

qint64 OperationOutcome::durationMs() const {
    // The total may already hold earlier dialogs, so only its growth is taken off: 90000 ms on the
    // clock with 30000 ms of dialogs since construction gives 60000.
    const qint64 answering = DialogTime::totalMs() - m_dialogMsBefore;
    return std::max<qint64>(0, m_window.Operation->elapsedMs() - answering);
}

QString OperationOutcome::finish(bool succeeded) {
    // A stop wins even over a success: no line, and an empty reason.
    if (m_window.Operation->stopped())
        return QString();
    if (!succeeded && m_cancelled) {
        m_window.AppendLog(outcomeline::cancelled(m_operation));
        return QString();
    }
    const qint64 durationMs = this->durationMs();
    if (succeeded) {
        const QFileInfo made(m_made);
        const qint64 size = made.isFile() ? made.size() : -1;
        const QString line = m_operation == failurereason::Operation::Backup
                                 ? outcomeline::backupMade(m_made, size, durationMs, m_verified)
                                 : outcomeline::databaseMade(m_made, size, durationMs);
        m_window.AppendLog(line);
        m_window.Operation->announceSuccess(line);
        return QString();
    }
    const QString reason = failureReason();
    m_window.AppendLog(outcomeline::failure(reason));
    return reason;
}

QString OperationOutcome::failureReason() const {
    failurereason::Evidence evidence;
    evidence.firstError = m_shownError;
    evidence.output = m_window.m_logKeeper->tail(OutputTailBytes);
    evidence.verificationProblem = m_verificationProblem;
    evidence.gbak = m_gbakUsed ? FindGbak() : QString();
    return failurereason::reasonOf(m_operation, evidence);
}
