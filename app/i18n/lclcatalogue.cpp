#include "app/i18n/lclcatalogue.h"

#include "app/i18n/embeddedtexts.h"

#include <QFile>

void RegisterLclFrenchCatalogue() {
    // Compiled into the program (see CMakeLists.txt): it cannot be missing.
    QFile catalogue(QStringLiteral(":/gardebase/i18n/lclstrconsts.fr.po"));
    if (!catalogue.open(QIODevice::ReadOnly))
        return;
    RegisterEmbeddedText(QStringLiteral("lclstrconsts.fr"), QStringLiteral("PO"), catalogue.readAll());
}
