/*
 * Sets French as the default locale, then loads Qt's own translation from the first folder that
 * provides it and installs it. The locale comes before the check for an application, so it holds
 * even when the answer is false.
 */
#include "app/i18n/toolkitfrench.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool UseToolkitFrench() {
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    // Where Qt is installed, else beside the program (a copied Windows installation).
    const QStringList folders{
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    // The application is its parent, so an installed translator lives as long as it does.
    auto* translator = new QTranslator(application);
    for (const QString& folder : folders) {
        if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}
