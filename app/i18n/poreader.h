#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One translation of a gettext PO catalogue.
struct PoEntry {
    bool hasContext = false; // a msgctxt line was given (it may be empty)
    QString context;
    QString msgid;
    bool isPlural = false; // a msgid_plural line was given
    QString msgidPlural;
    QStringList msgstr;     // the translation; for a plural entry one text per form, msgstr[0] first
    QStringList references; // the words of the "#:" lines
    bool fuzzy = false;
    bool badFormat = false;

    bool hasTranslation() const;
};

// A PO catalogue read into memory. The header entry (empty msgid, no msgctxt)
// is kept apart from the translations.
struct PoCatalogue {
    bool hasHeader = false;
    QString header;
    QList<PoEntry> entries;
    int skippedEntries = 0; // entries that could not be read and were left out
};

// Reads a PO catalogue in UTF-8. Obsolete entries ("#~") are ignored; an entry
// that cannot be read is skipped and reading goes on with the next one, so that
// a damaged catalogue still gives what it can and never fails.
PoCatalogue ReadPoCatalogue(const QByteArray& text);
