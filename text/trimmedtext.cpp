/*
 * Strips both ends of a text by moving two bounds inwards, then copies what lies between them.
 */
#include "text/trimmedtext.h"

QString TrimmedText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    // Stopping at begin keeps the length from going negative: a text of blanks alone ends with
    // both bounds equal and gives an empty string. Other spaces, such as the no-break space (160),
    // are kept.
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}
