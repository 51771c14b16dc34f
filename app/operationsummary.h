#pragma once

#include <QString>

class TFMain;

class OperationOutcome;

// The end of an operation: one line in the journal of the settings folder. A failure gives
// failureReason (the French reason of the log's last line), else the log's last line. With
// its outcome, the time spent answering messages is left out and a cancel is said as such. A
// journal that cannot be written is said in the log.
void summariseOperation(TFMain& window, const QString& operation, const QString& database,
                        const QString& file, bool succeeded, const QString& failureReason = QString(),
                        const OperationOutcome* outcome = nullptr);

// The same line from what the caller knows of the operation (the window, or the command line):
// lastLine is the last line of its log, the reason of a failure. Answers, in French, why the
// line could not be written; empty when it was.
QString recordOperation(const QString& operation, const QString& database, const QString& file,
                        bool succeeded, bool stopped, qint64 durationMs, const QString& lastLine,
                        bool cancelled = false);
