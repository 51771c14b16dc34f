/*
 * Answers Qt's text lookups from two hashes that the constructor fills from a parsed catalogue,
 * one by context and source, one by lower-case reference. For a text without a context translate()
 * tries the reference first; then come the context with its disambiguation and the context alone.
 * pick() chooses the plural form.
 */
#include "app/i18n/potranslator.h"

namespace {

QString contextSourceKey(const QString& context, const QString& source) {
    return context + QChar(0x0004) + source; // the separator gettext itself uses
}

QStringList usableForms(const PoEntry& entry) {
    if (entry.fuzzy || entry.badFormat || !entry.hasTranslation())
        return {};
    return entry.msgstr;
}

// A negative n takes form 0. An entry with a single text serves every number: n = 5 asks for index
// 1, which is absent, so the first text is used. An empty text becomes null, which is what
// translate() tests before falling back.
QString pick(const QStringList& forms, int n) {
    if (forms.isEmpty())
        return {};
    const int index = n >= 0 ? PoTranslator::pluralFormFor(n) : 0;
    const QString text = forms.value(index, forms.first());
    return text.isEmpty() ? QString() : text;
}

} // namespace

PoTranslator::PoTranslator(const QString& unitName, const PoCatalogue& catalogue, QObject* parent)
    : QTranslator(parent), m_referencePrefix(unitName.toLower() + QLatin1Char('.')) {
    for (const PoEntry& entry : catalogue.entries) {
        const QStringList forms = usableForms(entry);
        // A catalogue holding the same text twice is faulty; the first one counts.
        const QString key = contextSourceKey(entry.context, entry.msgid);
        // An unusable first entry stores its empty list, and so still keeps out a later duplicate.
        if (!m_byContextAndSource.contains(key))
            m_byContextAndSource.insert(key, forms);
        for (const QString& reference : entry.references) {
            const QString name = reference.toLower();
            if (name.startsWith(m_referencePrefix) && !m_byReference.contains(name))
                m_byReference.insert(name, forms);
        }
    }
}

QString PoTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                int n) const {
    if (!sourceText)
        return {};
    const QString source = QString::fromUtf8(sourceText);
    const QString contextName = QString::fromUtf8(context);
    if (contextName.isEmpty()) {
        // A reference that is known but unusable ends the search here with a null answer.
        const auto byReference = m_byReference.constFind(m_referencePrefix + source.toLower());
        if (byReference != m_byReference.constEnd())
            return pick(*byReference, n);
    }
    // As Qt's own catalogues do, a text with a disambiguation falls back on the
    // entry without one.
    if (disambiguation && *disambiguation) {
        const QString withDisambiguation =
            pick(m_byContextAndSource.value(contextSourceKey(
                     contextName + QLatin1Char('|') + QString::fromUtf8(disambiguation), source)),
                 n);
        if (!withDisambiguation.isNull())
            return withDisambiguation;
    }
    return pick(m_byContextAndSource.value(contextSourceKey(contextName, source)), n);
}

bool PoTranslator::isEmpty() const {
    return m_byContextAndSource.isEmpty() && m_byReference.isEmpty();
}
