/*
 * Turns PO text into a catalogue one line at a time, passing over what it cannot read.
 * ReadPoCatalogue feeds the lines to an EntryReader, which gathers one entry in its State and
 * closes it with finish() when a later line, or the end of the text, shows that it is over.
 * Strings stay raw bytes until store() decodes them. An error marks the current entry as broken:
 * its further keywords and strings are dropped, and it is counted once in skippedEntries.
 */
#include "app/i18n/poreader.h"

#include <QByteArrayList>
#include <QMap>

#include <optional>

// One filled form is enough: a plural entry with only msgstr[1] translated counts as translated.
bool PoEntry::hasTranslation() const {
    for (const QString& text : msgstr)
        if (!text.isEmpty())
            return true;
    return false;
}

namespace {

// The line feed is absent because ReadPoCatalogue has already split on it; the carriage return
// covers files with CRLF line ends.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one C-style quoted string that makes up the whole of `text`; the bytes
// it stands for, or nothing when it is not a well-formed quoted string.
std::optional<QByteArray> unquote(const QByteArray& text) {
    if (!text.startsWith('"'))
        return std::nullopt;
    QByteArray bytes;
    qsizetype i = 1;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '"') {
            // Only blanks may follow the closing quote; anything else makes the whole string
            // malformed.
            for (qsizetype rest = i + 1; rest < text.size(); ++rest)
                if (!isBlank(text.at(rest)))
                    return std::nullopt;
            return bytes;
        }
        if (c != '\\') {
            bytes.append(c);
            ++i;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        // From here i stands past the escape letter, where the hexadecimal and octal cases look
        // for further digits.
        const char e = text.at(i++);
        switch (e) {
        case 'n':
            bytes.append('\n');
            break;
        case 't':
            bytes.append('\t');
            break;
        case 'r':
            bytes.append('\r');
            break;
        case 'a':
            bytes.append('\a');
            break;
        case 'b':
            bytes.append('\b');
            break;
        case 'f':
            bytes.append('\f');
            break;
        case 'v':
            bytes.append('\v');
            break;
        case '"':
        case '\\':
        case '\'':
        case '?':
            bytes.append(e);
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Two digits at most, so the value fits a byte: \x41 gives 4 * 16 + 1 = 65, and in
            // \x414 the last 4 is plain text.
            while (i < text.size() && digits < 2 && hexValue(text.at(i)) >= 0) {
                value = value * 16 + hexValue(text.at(i++));
                ++digits;
            }
            if (digits == 0)
                return std::nullopt;
            bytes.append(char(value));
            break;
        }
        default:
            if (!isOctalDigit(e))
                return std::nullopt;
            // The escape letter is itself the first octal digit and up to two more follow: \351
            // gives (3 * 8 + 5) * 8 + 1 = 233. Three digits can exceed a byte, so \777, which is
            // 511, is cut to 255.
            int value = e - '0';
            for (int digits = 1; digits < 3 && i < text.size() && isOctalDigit(text.at(i)); ++digits)
                value = value * 8 + (text.at(i++) - '0');
            bytes.append(char(value & 0xff));
            break;
        }
    }
    return std::nullopt; // no closing quote
}

// The entry being read, field by field, until the next one begins.
class EntryReader {
public:
    explicit EntryReader(PoCatalogue& catalogue) : m_catalogue(catalogue) {}

    void readLine(QByteArray line) {
        line = line.trimmed();
        if (line.isEmpty()) {
            // A blank line ends an entry that has its msgstr or is broken. Before that it is
            // passed over, so comments or a msgid above it still belong to the entry.
            if (m_s.hasStr || m_s.broken)
                finish();
            return;
        }
        // Tested before the general comment case, so that an obsolete line neither ends the
        // current entry nor adds to it.
        if (line.startsWith("#~"))
            return;
        if (line.startsWith('#')) {
            // Comments stand above their entry, so one that comes after a msgstr belongs to the
            // next entry and the current one must be closed first.
            if (m_s.hasStr || m_s.broken)
                finish();
            readComment(line);
            return;
        }
        if (line.startsWith('"')) {
            continueField(line);
            return;
        }
        qsizetype end = 0;
        // A quote ends the keyword too, so a string that follows it without a space is still read.
        while (end < line.size() && !isBlank(line.at(end)) && line.at(end) != '"')
            ++end;
        readKeyword(line.left(end), line.mid(end).trimmed());
    }

    // On an empty state this changes nothing, and comments with no keyword after them are dropped
    // uncounted. An entry with a msgid but no msgstr counts as skipped. The reset keeps flags and
    // references from leaking into the next entry.
    void finish() {
        if (!m_s.broken && m_s.hasId && m_s.hasStr)
            store();
        else if (m_s.broken || m_s.hasKeyword)
            ++m_catalogue.skippedEntries;
        m_s = State{};
    }

private:
    enum class Field { None, Context, Id, IdPlural, Str };

    struct State {
        PoEntry entry;
        // Raw bytes, because a UTF-8 character written as escapes may be split between two quoted
        // lines, and decoding each piece alone would spoil it.
        QByteArray context;
        QByteArray id;
        QByteArray idPlural;
        // Keyed by form number, so the forms may come in any order and with gaps.
        QMap<int, QByteArray> strs;
        Field field = Field::None;
        int strIndex = 0;
        bool hasKeyword = false;
        bool hasId = false;
        bool hasStr = false;
        bool broken = false;
    };

    void readComment(const QByteArray& line) {
        if (line.startsWith("#:")) {
            for (const QByteArray& word : line.mid(2).simplified().split(' '))
                if (!word.isEmpty())
                    m_s.entry.references.append(QString::fromUtf8(word));
        } else if (line.startsWith("#,")) {
            for (const QByteArray& flag : line.mid(2).split(',')) {
                const QByteArray name = flag.trimmed();
                if (name == "fuzzy")
                    m_s.entry.fuzzy = true;
                else if (name == "badformat")
                    m_s.entry.badFormat = true;
            }
        }
    }

    void readKeyword(const QByteArray& keyword, const QByteArray& quoted) {
        // While an entry is broken, only the start of another entry ends it; a
        // msgid begins one only once the broken entry has had its msgstr.
        const bool startsEntry = keyword == "msgctxt" || (keyword == "msgid" && (m_s.hasStr || !m_s.broken));
        if (startsEntry && (m_s.hasStr || m_s.broken))
            finish();
        if (m_s.broken) {
            if (keyword.startsWith("msgstr"))
                m_s.hasStr = true; // so that the next msgid begins a new entry
            return;
        }
        m_s.hasKeyword = true;
        const std::optional<QByteArray> value = unquote(quoted);
        if (!value) {
            m_s.broken = true;
            return;
        }
        // Each branch checks that its field comes in order and has not been given before; anything
        // else falls to the last branch and breaks the entry. A second msgid before any msgstr is
        // such a case.
        if (keyword == "msgctxt" && !m_s.entry.hasContext && !m_s.hasId) {
            m_s.entry.hasContext = true;
            m_s.context = *value;
            m_s.field = Field::Context;
        } else if (keyword == "msgid" && !m_s.hasId) {
            m_s.hasId = true;
            m_s.id = *value;
            m_s.field = Field::Id;
        } else if (keyword == "msgid_plural" && m_s.hasId && !m_s.entry.isPlural && !m_s.hasStr) {
            m_s.entry.isPlural = true;
            m_s.idPlural = *value;
            m_s.field = Field::IdPlural;
        } else if (keyword == "msgstr" && m_s.hasId && !m_s.entry.isPlural && !m_s.hasStr) {
            startStr(0, *value);
        } else if (keyword.startsWith("msgstr[") && keyword.endsWith(']') && m_s.hasId &&
                   m_s.entry.isPlural) {
            bool isNumber = false;
            // In msgstr[12], 10 characters long, the 7 of the opening part and the closing bracket
            // are taken off, leaving 12. The limit of 99 bounds the list that store() fills up to
            // the highest index.
            const int index = keyword.mid(7, keyword.size() - 8).toInt(&isNumber);
            if (!isNumber || index < 0 || index > 99 || m_s.strs.contains(index))
                m_s.broken = true;
            else
                startStr(index, *value);
        } else {
            m_s.broken = true;
        }
    }

    void startStr(int index, const QByteArray& value) {
        m_s.hasStr = true;
        m_s.strIndex = index;
        m_s.strs.insert(index, value);
        m_s.field = Field::Str;
    }

    void continueField(const QByteArray& line) {
        if (m_s.broken)
            return;
        const std::optional<QByteArray> value = unquote(line);
        // With no field open there is nothing to continue, as for a quoted line that comes after a
        // finished entry.
        if (!value || m_s.field == Field::None) {
            m_s.broken = true;
            return;
        }
        switch (m_s.field) {
        case Field::Context:
            m_s.context += *value;
            break;
        case Field::Id:
            m_s.id += *value;
            break;
        case Field::IdPlural:
            m_s.idPlural += *value;
            break;
        case Field::Str:
            m_s.strs[m_s.strIndex] += *value;
            break;
        case Field::None:
            break;
        }
    }

    // Needs at least one msgstr, which finish() checks, as lastKey() must not be called on an
    // empty map.
    void store() {
        PoEntry entry = m_s.entry;
        entry.context = QString::fromUtf8(m_s.context);
        entry.msgid = QString::fromUtf8(m_s.id);
        entry.msgidPlural = QString::fromUtf8(m_s.idPlural);
        // Plural forms left out take an empty text, so the toolkit's own text shows for them.
        const int forms = m_s.strs.lastKey() + 1;
        // With only msgstr[0] and msgstr[2] given, forms is 3 and value(1) yields the empty text.
        for (int index = 0; index < forms; ++index)
            entry.msgstr.append(QString::fromUtf8(m_s.strs.value(index)));
        // An empty msgid under a context is an ordinary entry. When a second header turns up, the
        // first one stays and the second counts as skipped.
        if (entry.msgid.isEmpty() && !entry.hasContext) {
            if (m_catalogue.hasHeader) {
                ++m_catalogue.skippedEntries;
                return;
            }
            m_catalogue.hasHeader = true;
            m_catalogue.header = entry.msgstr.value(0);
            return;
        }
        m_catalogue.entries.append(entry);
    }

    PoCatalogue& m_catalogue;
    State m_s;
};

} // namespace

PoCatalogue ReadPoCatalogue(const QByteArray& text) {
    PoCatalogue catalogue;
    EntryReader reader(catalogue);
    QByteArray body = text;
    // A byte order mark would hide the first line's comment sign or keyword from readLine().
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    for (const QByteArray& line : body.split('\n'))
        reader.readLine(line);
    // The last entry may have no line after it to close it.
    reader.finish();
    return catalogue;
}
