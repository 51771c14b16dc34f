/*
 * Builds the filled message in one pass over the template, copying the text between placeholders
 * and putting the next value in place of each one.
 */
#include "text/formatargs.h"

QString FormatArgs(const QString& templateText, const QStringList& values) {
    static const QString placeholder = QStringLiteral("@ARG");
    QString result;
    result.reserve(templateText.size());
    qsizetype from = 0;
    qsizetype valueIndex = 0;
    for (;;) {
        // The search runs on the template, never on the result, so a value that itself contains
        // "@ARG" stays as it is: "@ARG/@ARG" with the single value "@ARG" gives "@ARG/".
        const qsizetype at = templateText.indexOf(placeholder, from, Qt::CaseSensitive);
        if (at < 0) {
            // The tail after the last placeholder, or the whole template when it has none; values
            // not used by then are ignored.
            result += QStringView(templateText).mid(from);
            return result;
        }
        result += QStringView(templateText).mid(from, at - from);
        if (valueIndex < values.size())
            result += values.at(valueIndex);
        // Counts on past the end of the list, so that each later placeholder also fails the size
        // test and adds nothing.
        ++valueIndex;
        from = at + placeholder.size();
    }
}
