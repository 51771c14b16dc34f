#pragma once

#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Raised when a change to the settings file cannot reach the disk (the file is
// read-only, its folder cannot be created, the new version cannot be written or
// put in place). The in-memory image keeps the change. Callers that must go on
// (the form-state component, the stamps written at opening) catch it; the
// application's general error handler shows it to anyone else.
class ESettingsWriteError : public std::runtime_error {
public:
    explicit ESettingsWriteError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The in-memory image of an INI settings file, written back whole after every
// change. Section and key names are compared without regard to case.
//
// File format: UTF-8 without byte-order mark and CR LF line ends; a file read
// with a byte-order mark keeps its encoding and mark on every later write. A
// file without a mark that is not valid UTF-8 was saved by a Windows editor: it
// is read as Windows-1252 and written back in UTF-8. One empty line follows each
// section except the last. Lines before the first section are kept as they are.
class SettingsFile {
public:
    // Loads the file. A missing or unreadable file gives an empty image.
    explicit SettingsFile(const QString& fileName);

    // While an instance lives, changes stay in memory; writeHeldChanges() or
    // updateFile() then writes them in one rewrite. Saving a window changes
    // dozens of values: one rewrite per value made closing slow with a large file.
    class HeldWrites {
    public:
        explicit HeldWrites(SettingsFile& settings);
        ~HeldWrites();
        HeldWrites(const HeldWrites&) = delete;
        HeldWrites& operator=(const HeldWrites&) = delete;

    private:
        SettingsFile& m_settings;
        bool m_wasHolding;
    };

    // Writes the changes made while writes were held, if any (ESettingsWriteError on failure).
    void writeHeldChanges();

    // How many times the file has been rewritten through this image.
    int fileRewrites() const { return m_fileRewrites; }

    QString fileName() const { return m_fileName; }

    // Why the file could not be used, empty when it was read (or did not exist).
    QString loadProblem() const { return m_loadProblem; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each write changes the image, then rewrites the file unless writes are held
    // (ESettingsWriteError on failure).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void eraseSection(const QString& section);

    bool sectionExists(const QString& section) const;
    bool keyExists(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    QStringList keyNames(const QString& section) const;

    // Writes the whole image to the file through a temporary file in the same
    // folder, so that a failure never leaves a truncated file behind.
    // allowReadOnly: replace the file even when it is marked read-only.
    void updateFile(bool allowReadOnly = false) const;

    // The text written to disk, before encoding.
    QString text() const;

private:
    struct Entry {
        QString key; // empty for a line kept as it was read (a comment)
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    void load();
    void changed();
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;
    std::optional<QString> rawValue(const QString& section, const QString& key) const;

    QString m_fileName;
    QString m_loadProblem;
    QStringList m_leadingLines; // lines before the first section
    QList<Section> m_sections;
    bool m_holdWrites = false;
    mutable bool m_unwrittenChanges = false;
    mutable int m_fileRewrites = 0;
    std::optional<QStringConverter::Encoding> m_bomEncoding; // set when the file began with a mark
};
