#include "app/operationoutcome.h"

#include "app/logkeeper.h"
#include "app/logmarks.h"
#include "app/operationpanel.h"
#include "app/tfmain.h"
#include "ops/findgbak.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/operationjournal.h"
#include "resources/u_restorestrings.h"

#include <QFileInfo>

namespace outcomeline {

QString backupMade(const QString& file, qint64 size, qint64 durationMs, bool verified) {
    return logmarks::SuccessMark + QStringLiteral("Fichier : %1 ; taille : %2 ; durée : %3 ; vérifiée : %4")
                                       .arg(file, operationjournal::sizeText(size), elapsedText(durationMs),
                                            verified ? QStringLiteral("oui") : QStringLiteral("non"));
}

QString databaseMade(const QString& database, qint64 size, qint64 durationMs) {
    const QString sizeText =
        size < 0 ? QStringLiteral("inconnue (sur le serveur)") : operationjournal::sizeText(size);
    return logmarks::SuccessMark + QStringLiteral("Base de données : %1 ; taille : %2 ; durée : %3")
                                       .arg(database, sizeText, elapsedText(durationMs));
}

QString failure(const QString& reason) {
    return logmarks::FailureMark + QStringLiteral("Erreur : ") + reason;
}

} // namespace outcomeline

namespace {

// The operation's output read back for its error: enough for the last lines of any tool.
constexpr qint64 OutputTailBytes = 256 * 1024;

// The program's own closing lines, which say that the operation failed but not why.
bool isClosingLine(const QString& line) {
    return line == QString::fromUtf8(backuplog::ErrorsWhileSaving) ||
           line == u_restorestrings::rb_errors_while_restoring ||
           line == u_restorestrings::rb_restore_not_made;
}

} // namespace

OperationOutcome::OperationOutcome(TFMain& window, failurereason::Operation operation, const QString& made)
    : m_window(window), m_operation(operation), m_made(made) {
    m_window.m_outcome = this;
    m_componentErrors = QObject::connect(m_window.UIBRestore, &TIBLocalDBSupport::errorShown,
                                         [this](const QString& text) { noteError(text); });
}

OperationOutcome::~OperationOutcome() {
    QObject::disconnect(m_componentErrors);
    if (m_window.m_outcome == this)
        m_window.m_outcome = nullptr;
}

void OperationOutcome::noteError(const QString& text) {
    // The first error is the cause; what follows is its consequence.
    if (m_shownError.isEmpty())
        m_shownError = text;
}

QString OperationOutcome::finish(bool succeeded) {
    if (m_window.Operation->stopped())
        return QString();
    const qint64 durationMs = m_window.Operation->elapsedMs();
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
    using namespace failurereason;
    // A message window said it: the services' and the engine's words, or the program's own.
    if (!m_shownError.isEmpty())
        return reasonFor(m_shownError, m_operation, m_shownError.simplified());
    // Else the tool's lines in the log: gbak's error lines, or the last line the tool wrote.
    const QString output = m_window.m_logKeeper->tail(OutputTailBytes);
    if (causeOf(output, m_operation) == Cause::Unknown && m_gbakUsed && programMissing(FindGbak()))
        return frenchText(Cause::GbakMissing, m_operation);
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && isClosingLine(lines.last()))
        lines.removeLast();
    const QString lastLine = lines.isEmpty() ? QStringLiteral("cause inconnue.") : lines.last().simplified();
    const QString cause = frenchText(causeOf(output, m_operation), m_operation);
    if (!cause.isEmpty())
        return cause;
    const QString words = output.contains(QLatin1String("ERROR:")) ? engineWords(output) : QString();
    return words.isEmpty() ? lastLine : words;
}
