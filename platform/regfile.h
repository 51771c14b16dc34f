#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace platform {

// A registry export file ("REGEDIT4" or "Windows Registry Editor Version 5.00",
// UTF-8 or UTF-16LE with a byte-order mark). Only string values are kept; a
// value of another type is remembered as present but not readable as text.
// Malformed input never fails: what cannot be understood is skipped.
class RegFile {
public:
    static RegFile parse(const QByteArray& bytes);
    // A missing or unreadable file gives an empty registry.
    static RegFile load(const QString& path);

    // Key paths start with the hive ("HKEY_CURRENT_USER\SOFTWARE\Lignorama\Path",
    // or its short form "HKCU\..."); comparisons ignore case. A key exists when the
    // file names it or one of its subkeys, as it would after importing the file.
    bool keyExists(const QString& keyPath) const;
    // The default value of a key has the empty name.
    std::optional<QString> stringValue(const QString& keyPath, const QString& valueName) const;

private:
    struct Key {
        // Lower-case value name -> text; nothing for a value that is not a string.
        QHash<QString, std::optional<QString>> values;
    };
    // Adds the key and its parent keys.
    void addKey(const QString& normalizedPath);

    QHash<QString, Key> m_keys; // normalized key path (full hive name, lower case)
};

} // namespace platform
