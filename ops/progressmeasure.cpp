/*
 * Sorts each verbose line into at most one counter, by patterns anchored at its start; other lines
 * change nothing.
 */
#include "ops/progressmeasure.h"

#include <QRegularExpression>

void ProgressMeasure::take(const QString& line) {
    static const QRegularExpression dataLine(QStringLiteral("^gbak:\\s*(writing|restoring) data for table "));
    static const QRegularExpression tableLine(QStringLiteral("^gbak:\\s*(writing|restoring) table \\S"));
    static const QRegularExpression viewLine(QStringLiteral("^gbak:\\s*table \\S.* is a view"));
    // Counted when a table's data is announced, so done() includes the table still being copied.
    if (dataLine.match(line).hasMatch())
        ++m_done;
    else if (tableLine.match(line).hasMatch())
        ++m_tables;
    else if (viewLine.match(line).hasMatch())
        ++m_views;
}
