/*
 * Recognises error and outcome lines by their text and colours log lines accordingly. The
 * highlighter gives errors red and successes green, both bold, and leaves other lines plain.
 */
#include "window/logmarks.h"

#include "dialogs/readablecolour.h"
#include "resources/u_restorestrings.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QTextCharFormat>

namespace logmarks {

bool isErrorLine(const QString& line) {
    // The cross counts only at the start of the line, "ERROR:" anywhere in it, in capitals.
    if (line.startsWith(FailureMark) || line.contains(QLatin1String("ERROR:")))
        return true;
    // These two messages must match the whole line; added text would prevent it.
    return line == QString::fromUtf8(backuplog::ErrorsWhileSaving) ||
           line == u_restorestrings::rb_errors_while_restoring;
}

bool isOutcomeLine(const QString& line) {
    return line.startsWith(SuccessMark) || line.startsWith(FailureMark);
}

} // namespace logmarks

LogHighlighter::LogHighlighter(QTextDocument* log) : QSyntaxHighlighter(log) {}

void LogHighlighter::highlightBlock(const QString& text) {
    static const QColor ErrorColour(176, 0, 32);
    static const QColor SuccessColour(0, 110, 40);
    // Errors take precedence: a tick line that contains "ERROR:" is shown in red.
    const bool error = logmarks::isErrorLine(text);
    // Returning without a format leaves the line plain, since QSyntaxHighlighter clears the old
    // one before each call.
    if (!error && !text.startsWith(logmarks::SuccessMark))
        return;
    QTextCharFormat format;
    // Darker or lighter as the log's background asks, so that a dark desktop theme still reads.
    format.setForeground(readablecolour::readableOn(error ? ErrorColour : SuccessColour,
                                                    QGuiApplication::palette().color(QPalette::Base)));
    format.setFontWeight(QFont::Bold);
    setFormat(0, int(text.size()), format);
}
