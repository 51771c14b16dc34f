/*
 * Holds an INI-style settings file in memory as an ordered list of sections and entries, and
 * rewrites the whole file from that list. The constructor loads it; a load failure is noted in
 * m_loadProblem, whereas a failed write throws ESettingsWriteError. Reads search the list without
 * regard to case and take the first match. Each write goes through changed(), which updates the
 * file at once unless a HeldWrites object is alive; after the hold ends, writeHeldChanges must be
 * called to store the pending changes. Lines that are not key and value pairs are kept and written
 * back.
 */
#include "settings/settingsfile.h"

#include "platform/fileattributes.h"
#include "settings/settingsvalue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Files written by other tools carry stray blanks and control characters at the
// ends of their lines; everything up to the space is dropped, as on reading.
QString trimmedText(const QString& text) {
    // QString::trimmed would not do the same: it removes a no-break space, which stays here, and
    // keeps control characters such as code 1, which go here. A text of blanks alone ends with
    // first equal to last and gives an empty result.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

// Windows-1252 is Latin-1 except for 0x80-0x9F; the five codes it leaves
// undefined keep their Latin-1 meaning, as Windows' own conversion does.
QString fromWindows1252(const QByteArray& data) {
    static constexpr char16_t upper[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Plain char may be signed, in which case 0xE9 would be negative and the range test would
        // go wrong. As unsigned it is 233, lies outside the table's range and maps straight to
        // U+00E9.
        const auto byte = static_cast<unsigned char>(data.at(i));
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? upper[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// Removes one matching pair at most: "a" in double quotes becomes a, while a lone quote or a pair
// of different quotes is left as it is.
QString withoutQuotes(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

ESettingsWriteError::ESettingsWriteError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

SettingsFile::SettingsFile(const QString& fileName) : m_fileName(fileName) {
    load();
}

void SettingsFile::load() {
    QFile file(m_fileName);
    // A missing file is no problem: the list stays empty and the first write creates the file.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadProblem = file.errorString();
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadProblem = file.errorString();
        return;
    }

    // Remembered so that updateFile writes the same encoding and mark back. Without a mark the
    // text is tried as UTF-8.
    m_bomEncoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(m_bomEncoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        if (m_bomEncoding) {
            // A file that announces an encoding and breaks it is damaged.
            m_loadProblem = QStringLiteral("invalid text encoding");
            m_bomEncoding.reset();
            return;
        }
        // Saved by a Windows editor in its own code page ("é" as one byte).
        text = fromWindows1252(data);
    }

    // Points into m_sections, whose storage can move on append, so it is set again right after
    // each new section is added.
    Section* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = trimmedText(rawLine);
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            m_sections.append(Section{line.mid(1, line.size() - 2), {}});
            current = &m_sections.last();
            continue;
        }
        if (current == nullptr) {
            m_leadingLines.append(line); // not ours to read, but not ours to drop either
            continue;
        }
        // Splits at the first equals sign, so "a=b=c" has key a and value "b=c". A line with no
        // sign, or starting with one, is kept whole under an empty key, which lookups skip and
        // text() writes back unchanged.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            current->entries.append(Entry{trimmedText(line.left(equals)), trimmedText(line.mid(equals + 1))});
        else
            current->entries.append(Entry{QString(), line});
    }
}

// If a section name occurs twice, the first one is used for reading and writing. The pointer holds
// only until a section is added or removed.
SettingsFile::Section* SettingsFile::findSection(const QString& name) {
    for (Section& section : m_sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const SettingsFile::Section* SettingsFile::findSection(const QString& name) const {
    return const_cast<SettingsFile*>(this)->findSection(name);
}

const SettingsFile::Entry* SettingsFile::findEntry(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    // An empty key never matches, since it marks the lines kept only for writing back.
    if (found == nullptr || key.isEmpty())
        return nullptr;
    for (const Entry& entry : found->entries) {
        if (!entry.key.isEmpty() && sameName(entry.key, key))
            return &entry;
    }
    return nullptr;
}

std::optional<QString> SettingsFile::rawValue(const QString& section, const QString& key) const {
    if (const Entry* entry = findEntry(section, key))
        return entry->value;
    return std::nullopt;
}

QString SettingsFile::readString(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    // Tells a missing key from one stored with an empty value: only the missing key gives the
    // default. Quotes are stripped before decoding, so they are matched against the text as it
    // stands in the file.
    const std::optional<QString> value = rawValue(section, key);
    if (!value)
        return defaultValue;
    return settingsvalue::decode(withoutQuotes(*value));
}

int SettingsFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    // The empty default makes a missing key fail the conversion, so missing and malformed numbers
    // both end at defaultValue.
    const QString text = readString(section, key, QString());
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool SettingsFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    const QString text = readString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    // Only the first character counts: "1" and "10" are true, while "0" and "true" are false. A
    // missing or empty value gives the default.
    return text.startsWith(u'1');
}

void SettingsFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString stored = settingsvalue::encode(value);
    Section* target = findSection(section);
    if (target == nullptr) {
        m_sections.append(Section{section, {}});
        target = &m_sections.last();
    }
    bool replaced = false;
    for (Entry& entry : target->entries) {
        if (!entry.key.isEmpty() && sameName(entry.key, key)) {
            // Only the value changes, so the key keeps its position and the spelling it has in the
            // file. New keys go to the end of the section.
            entry.value = stored;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        target->entries.append(Entry{key, stored});
    changed();
}

void SettingsFile::changed() {
    // Set before the write, so if updateFile throws, the change stays in memory and is still
    // marked as pending.
    m_unwrittenChanges = true;
    if (!m_holdWrites)
        updateFile();
}

SettingsFile::HeldWrites::HeldWrites(SettingsFile& settings)
    : m_settings(settings), m_wasHolding(settings.m_holdWrites) {
    m_settings.m_holdWrites = true;
}

SettingsFile::HeldWrites::~HeldWrites() {
    // Ends the hold without writing. updateFile can throw, and an exception leaving a destructor
    // would end the program, so storing the changes is left to the caller.
    m_settings.m_holdWrites = m_wasHolding;
}

void SettingsFile::writeHeldChanges() {
    if (m_unwrittenChanges && !m_holdWrites)
        updateFile();
}

void SettingsFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void SettingsFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsFile::eraseSection(const QString& section) {
    const qsizetype before = m_sections.size();
    // Removes every section of that name, duplicates included. If none was found the file is not
    // rewritten.
    m_sections.removeIf([&](const Section& s) { return sameName(s.name, section); });
    if (m_sections.size() != before)
        changed();
}

bool SettingsFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool SettingsFile::keyExists(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

QStringList SettingsFile::sectionNames() const {
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

QStringList SettingsFile::keyNames(const QString& section) const {
    QStringList names;
    if (const Section* found = findSection(section)) {
        for (const Entry& entry : found->entries) {
            if (!entry.key.isEmpty())
                names.append(entry.key);
        }
    }
    return names;
}

QString SettingsFile::text() const {
    QString out;
    for (const QString& line : m_leadingLines)
        out += line + QStringLiteral("\r\n");
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        // Loading drops blank lines, so this separator does not pile up from one rewrite to the
        // next. Section A with k=1 followed by B gives [A], k=1, an empty line and [B].
        if (i > 0)
            out += QStringLiteral("\r\n");
        const Section& section = m_sections.at(i);
        out += u'[' + section.name + QStringLiteral("]\r\n");
        for (const Entry& entry : section.entries) {
            if (entry.key.isEmpty())
                out += entry.value;
            else
                out += entry.key + u'=' + entry.value;
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

void SettingsFile::updateFile(bool allowReadOnly) const {
    const QString shownName = QDir::toNativeSeparators(m_fileName);
    if (!allowReadOnly && QFileInfo::exists(m_fileName) && platform::isReadOnly(m_fileName)) {
        throw ESettingsWriteError(
            QStringLiteral("Le fichier de paramètres \"%1\" est en lecture seule.").arg(shownName));
    }
    const QString folder = QFileInfo(m_fileName).absolutePath();
    // mkpath also succeeds when the folder already exists, so this fails only if it cannot be
    // made.
    if (!QDir().mkpath(folder)) {
        throw ESettingsWriteError(
            QStringLiteral("Impossible de créer le dossier \"%1\".").arg(QDir::toNativeSeparators(folder)));
    }

    // A file that had no mark is written as UTF-8 without one. One that was read as Windows-1252
    // therefore becomes UTF-8 at its first rewrite.
    QStringEncoder encoder(m_bomEncoding.value_or(QStringConverter::Utf8),
                           m_bomEncoding ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    const QByteArray data = encoder.encode(text());

    // The new version is written beside the old one and renamed over it only
    // when complete: a crash or a full disk leaves the previous file intact.
    // Unbuffered, so that a short write (disk full) shows in write()'s result:
    // a buffered QSaveFile commits a truncated file in that case.
    ++m_fileRewrites;
    QSaveFile file(m_fileName);
    // With the fallback, QSaveFile would write straight into the target when it cannot create a
    // temporary file beside it, and a crash could then damage the old version.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data) != data.size() ||
        !file.commit()) {
        // Read before cancelWriting, so that the message gives the cause of the failed step.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ESettingsWriteError(
            QStringLiteral("Impossible d'enregistrer le fichier de paramètres \"%1\" : %2")
                .arg(shownName, reason));
    }
    // Reached only after a successful commit; a failed write leaves the flag set, and
    // writeHeldChanges can try again.
    m_unwrittenChanges = false;
}
