/*
 * Gives a settings value a one-line form and restores it on reading. encode() returns the value
 * untouched unless it starts with the marker or holds a control character. decode() recognises the
 * escaped form by the marker alone, so both must keep the same marker and the same set of escapes.
 */
#include "settings/settingsvalue.h"

namespace settingsvalue {

namespace {

QString markerText() {
    return QString::fromUtf16(marker);
}

bool needsEscape(const QString& value) {
    // Plain text that happens to start with the marker is escaped too; otherwise decode() would
    // strip the marker and interpret its backslashes.
    if (value.startsWith(markerText()))
        return true;
    for (const QChar c : value) {
        if (c.unicode() < 32)
            return true;
    }
    return false;
}

QString hexEscape(QChar c) {
    // Padded to two digits because decode() reads exactly two: U+0001 becomes \x01 and a blank
    // \x20.
    return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
}

} // namespace

QString encode(const QString& value) {
    if (!needsEscape(value))
        return value;

    // Blanks at the end would be dropped when the file is read.
    qsizetype keptEnd = value.size();
    // For "a", a line feed and two blanks (size 4), keptEnd stops at 2 and both blanks become
    // \x20.
    while (keptEnd > 0 && value.at(keptEnd - 1) == u' ')
        --keptEnd;

    QString out = markerText();
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 32 || i >= keptEnd)
            out += hexEscape(c);
        else
            out += c;
    }
    return out;
}

QString decode(const QString& stored) {
    const QString start = markerText();
    if (!stored.startsWith(start))
        return stored;

    QString out;
    for (qsizetype i = start.size(); i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as text.
        if (c != u'\\' || i + 1 >= stored.size()) {
            out += c;
            continue;
        }
        const QChar next = stored.at(i + 1);
        if (next == u'\\') {
            out += u'\\';
            ++i;
        } else if (next == u'r') {
            out += u'\r';
            ++i;
        } else if (next == u'n') {
            out += u'\n';
            ++i;
        } else if (next == u't') {
            out += u'\t';
            ++i;
        } else if (next == u'x' && i + 3 < stored.size()) {
            bool ok = false;
            const ushort code = stored.mid(i + 2, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Skips the x and both digits; the loop's own step passes the backslash.
                i += 3;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace settingsvalue
