#include "app/i18n/translateunit.h"

#include "app/i18n/embeddedtexts.h"
#include "app/i18n/poreader.h"
#include "app/i18n/potranslator.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <exception>
#include <memory>

namespace {

// The translator in place for each unit, so that applying a catalogue again
// replaces it rather than stacking a second one.
QHash<QString, QPointer<PoTranslator>>& installedTranslators() {
    static QHash<QString, QPointer<PoTranslator>> translators;
    return translators;
}

} // namespace

bool TranslateUnitFromEmbeddedPO(const QString& unitName, const QString& language) {
    if (unitName.isEmpty() || language.isEmpty())
        return false;
    QByteArray text;
    if (!FindEmbeddedText(unitName + QLatin1Char('.') + language, QStringLiteral("PO"), text))
        return false;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    try {
        // The parsed catalogue and the text are released on return; the
        // translator keeps only its lookup tables.
        auto translator = std::make_unique<PoTranslator>(unitName, ReadPoCatalogue(text), application);
        text.clear();
        // Qt answers false for a translator with nothing in it (a catalogue of
        // which no entry could be read); deleting it takes it off again and the
        // texts stay as they were.
        if (!QCoreApplication::installTranslator(translator.get()))
            return false;
        QPointer<PoTranslator>& installed = installedTranslators()[unitName.toLower()];
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed.data();
        }
        installed = translator.release();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
