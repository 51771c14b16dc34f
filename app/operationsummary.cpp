/*
 * Writes one finished operation to the journal. summariseOperation() collects the stopped state,
 * the time and the reason from the window and the outcome, and hands them to recordOperation(),
 * which fills the entry and needs no window. The text that comes back is empty unless the write
 * failed, and then goes to the log.
 */
#include "app/operationsummary.h"

#include "app/operationoutcome.h"
#include "app/operationpanel.h"
#include "app/tfmain.h"
#include "ops/operationjournal.h"
#include "settings/usersettings.h"

#include <QFileInfo>
#include <QPlainTextEdit>

void summariseOperation(TFMain& window, const QString& operation, const QString& database,
                        const QString& file, bool succeeded, const QString& failureReason,
                        const OperationOutcome* outcome) {
    // Without a reason, the text after the log's last newline stands in, so the closing line must
    // be logged before this call.
    const QString problem = recordOperation(
        operation, database, file, succeeded, window.Operation->stopped(),
        outcome ? outcome->durationMs() : window.Operation->elapsedMs(),
        failureReason.isEmpty() ? window.MemoInfos->toPlainText().section(QLatin1Char('\n'), -1) : failureReason,
        outcome && outcome->cancelled());
    if (!problem.isEmpty())
        window.AppendLog(problem);
}

QString recordOperation(const QString& operation, const QString& database, const QString& file,
                        bool succeeded, bool stopped, qint64 durationMs, const QString& lastLine, bool cancelled) {
    operationjournal::Entry entry;
    entry.when = QDateTime::currentDateTime();
    entry.operation = operation;
    entry.database = database;
    entry.backupFile = file;
    entry.durationMs = durationMs;
    // The file the operation made: the backup, or the restored database when it is on this computer.
    const QString made = operation == QLatin1String("Sauvegarde") ? file : database;
    const QFileInfo info(made);
    // In every other case the entry keeps its default size.
    if (succeeded && info.isFile())
        entry.size = info.size();
    // The first match wins: stopped and succeeded together give "arrêtée", and lastLine is used
    // only for a plain failure.
    entry.outcome = stopped     ? QStringLiteral("arrêtée par l'utilisateur")
                    : succeeded ? QStringLiteral("réussie")
                    : cancelled ? QStringLiteral("annulée par l'utilisateur : rien n'a été modifié")
                                : QStringLiteral("échec : ") + lastLine;
    return operationjournal::appendOrSayWhy(SettingsFolder(), entry);
}
