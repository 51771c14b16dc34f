#pragma once

#include "ops/outcomeline.h"

#include <QString>
#include <QSyntaxHighlighter>

// How the log shows the end of an operation. A line that says what was made begins with a tick,
// a line that says why nothing was made begins with a cross; error lines are also shown in red
// and bold, so that they stand out without relying on colour alone.
namespace logmarks {
inline const QString& SuccessMark = outcomeline::SuccessMark;
inline const QString& FailureMark = outcomeline::FailureMark;

// The cross line, a tool's error line ("gbak: ERROR:..."), the program's failure lines.
bool isErrorLine(const QString& line);
// The line that closes an operation: a tick or a cross line.
bool isOutcomeLine(const QString& line);
} // namespace logmarks

// Colours the log's error lines; each line is looked at once, when it is added.
class LogHighlighter : public QSyntaxHighlighter {
public:
    explicit LogHighlighter(QTextDocument* log);

protected:
    void highlightBlock(const QString& text) override;
};
