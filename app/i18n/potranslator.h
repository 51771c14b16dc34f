#pragma once

#include "app/i18n/poreader.h"

#include <QHash>
#include <QStringList>
#include <QTranslator>

// Answers the toolkit's own texts from a PO catalogue.
//
// Qt names each of its texts by a context (the class, e.g. "QFileDialog") and
// the English source text, sometimes with a disambiguation; the catalogue gives
// the context as msgctxt ("QFileDialog", or "QFileSystemModel|All other
// platforms" when there is a disambiguation) and the source as msgid. A text
// asked without a context is an identifier (qtTrId); it is found by the entry's
// "#:" reference "<unit>.<identifier>", compared in lower case.
//
// An entry flagged fuzzy or badformat, an empty translation or no entry at all
// gives a null answer, and Qt then shows its English text.
class PoTranslator : public QTranslator {
public:
    PoTranslator(const QString& unitName, const PoCatalogue& catalogue, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // French has two forms: one for 0 and 1, the other from 2 on.
    static int pluralFormFor(int n) { return n > 1 ? 1 : 0; }

private:
    // The translations of every entry, one per plural form; an empty list for an
    // entry that leaves the English text.
    QHash<QString, QStringList> m_byContextAndSource;
    QHash<QString, QStringList> m_byReference; // key: "<unit>.<identifier>" in lower case
    QString m_referencePrefix;
};
