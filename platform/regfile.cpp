#include "platform/regfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace platform {

namespace {

const QString Regedit4Header = QStringLiteral("REGEDIT4");
const QString Regedit5Header = QStringLiteral("Windows Registry Editor Version 5.00");

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringConverter::Utf16LE);
        return utf16(bytes.sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    return QString::fromUtf8(bytes);
}

// The full name of a hive, in lower case, from its full or short name; empty for
// anything else.
QString hiveName(const QString& name) {
    static const QList<std::pair<QString, QString>> hives = {
        {QStringLiteral("hkey_current_user"), QStringLiteral("hkcu")},
        {QStringLiteral("hkey_local_machine"), QStringLiteral("hklm")},
        {QStringLiteral("hkey_classes_root"), QStringLiteral("hkcr")},
        {QStringLiteral("hkey_users"), QStringLiteral("hku")},
        {QStringLiteral("hkey_current_config"), QStringLiteral("hkcc")},
    };
    const QString lower = name.toLower();
    for (const auto& [full, abbreviation] : hives) {
        if (lower == full || lower == abbreviation)
            return full;
    }
    return QString();
}

// The key path in the one form the table is keyed by: full hive name, single
// backslashes, no leading or trailing one, lower case. Empty when the path does not
// start with a known hive.
QString normalizeKeyPath(const QString& keyPath) {
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    parts[0] = hiveName(parts[0]);
    if (parts[0].isEmpty())
        return QString();
    return parts.join(QLatin1Char('\\')).toLower();
}

struct Quoted {
    QString text;
    qsizetype end = 0; // index just past the closing quote
};

// A double-quoted string starting at line[start], with \\ and \" unescaped. A
// backslash before any other character is kept as written. Nothing when the
// closing quote is missing.
std::optional<Quoted> readQuoted(const QString& line, qsizetype start) {
    Quoted result;
    for (qsizetype i = start + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            result.end = i + 1;
            return result;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size() &&
            (line[i + 1] == QLatin1Char('\\') || line[i + 1] == QLatin1Char('"'))) {
            ++i;
        }
        result.text += line[i];
    }
    return std::nullopt;
}

enum class ValueKind { String, OtherType, Deletion };

struct ValueLine {
    QString name;
    ValueKind kind = ValueKind::String;
    QString text;           // for a string value
    bool continues = false; // binary data carried on to the next line
};

bool isOtherTypeData(const QString& data) {
    return data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive) ||
           data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive) ||
           data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive);
}

// A trimmed line of the form name=data, the name being @ (the default value) or
// a quoted string. Nothing when the line is not understood.
std::optional<ValueLine> parseValueLine(const QString& line) {
    ValueLine value;
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else if (line.startsWith(QLatin1Char('"'))) {
        const auto name = readQuoted(line, 0);
        if (!name)
            return std::nullopt;
        value.name = name->text;
        pos = name->end;
    } else {
        return std::nullopt;
    }

    const QString rest = line.sliced(pos).trimmed();
    if (!rest.startsWith(QLatin1Char('=')))
        return std::nullopt;
    const QString data = rest.sliced(1).trimmed();

    if (data.startsWith(QLatin1Char('"'))) {
        const auto text = readQuoted(data, 0);
        if (!text || text->end != data.size())
            return std::nullopt;
        value.text = text->text;
        return value;
    }
    if (data == QLatin1String("-")) {
        value.kind = ValueKind::Deletion;
        return value;
    }
    if (isOtherTypeData(data)) {
        value.kind = ValueKind::OtherType;
        value.continues = data.endsWith(QLatin1Char('\\'));
        return value;
    }
    return std::nullopt;
}

} // namespace

void RegFile::addKey(const QString& normalizedPath) {
    for (qsizetype end = normalizedPath.indexOf(QLatin1Char('\\')); end > 0;
         end = normalizedPath.indexOf(QLatin1Char('\\'), end + 1)) {
        const QString parent = normalizedPath.left(end);
        if (!m_keys.contains(parent))
            m_keys.insert(parent, Key());
    }
    if (!m_keys.contains(normalizedPath))
        m_keys.insert(normalizedPath, Key());
}

RegFile RegFile::parse(const QByteArray& bytes) {
    RegFile result;
    QStringList lines = decode(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed(); // also drops the carriage return of CR LF

    qsizetype i = 0;
    while (i < lines.size() && lines[i].isEmpty())
        ++i;
    if (i == lines.size() || (lines[i] != Regedit4Header && lines[i] != Regedit5Header))
        return result;

    QString currentKey; // empty: values are not attached to any key
    for (++i; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;

        if (line.startsWith(QLatin1Char('['))) {
            currentKey.clear();
            // "[-key]" deletes a key on import; there is nothing to delete here.
            if (!line.endsWith(QLatin1Char(']')) || line.startsWith(QLatin1String("[-")))
                continue;
            currentKey = normalizeKeyPath(line.sliced(1, line.size() - 2));
            if (!currentKey.isEmpty())
                result.addKey(currentKey);
            continue;
        }

        const std::optional<ValueLine> value = parseValueLine(line);
        if (!value)
            continue;
        if (value->continues) {
            while (i + 1 < lines.size() && lines[i + 1].endsWith(QLatin1Char('\\')))
                ++i;
            if (i + 1 < lines.size())
                ++i;
        }
        if (currentKey.isEmpty())
            continue;
        auto& values = result.m_keys[currentKey].values;
        const QString name = value->name.toLower();
        switch (value->kind) {
        case ValueKind::String:
            values.insert(name, value->text);
            break;
        case ValueKind::OtherType:
            values.insert(name, std::nullopt);
            break;
        case ValueKind::Deletion:
            values.remove(name);
            break;
        }
    }
    return result;
}

RegFile RegFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RegFile();
    return parse(file.readAll());
}

bool RegFile::keyExists(const QString& keyPath) const {
    const QString key = normalizeKeyPath(keyPath);
    return !key.isEmpty() && m_keys.contains(key);
}

std::optional<QString> RegFile::stringValue(const QString& keyPath, const QString& valueName) const {
    const auto key = m_keys.constFind(normalizeKeyPath(keyPath));
    if (key == m_keys.constEnd())
        return std::nullopt;
    const auto value = key->values.constFind(valueName.toLower());
    if (value == key->values.constEnd())
        return std::nullopt;
    return *value;
}

} // namespace platform
