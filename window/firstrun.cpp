/*
 * Tells whether the window has no database to offer, and builds the French hint that explains how
 * to choose one, worded for the platform being built.
 */
#include "window/firstrun.h"

#include "platform/registry.h"
#include "text/trimmedtext.h"

#include <QComboBox>

bool NoDatabaseKnown(const QComboBox& databaseField) {
    // Both tests are needed: a name can be typed while the history is empty, and a history can
    // exist while the text is blank.
    return databaseField.count() == 0 && TrimmedText(databaseField.currentText()).isEmpty();
}

QString FirstRunHint() {
#ifdef _WIN32
    const QString whereNoted = QStringLiteral("le registre");
#else
    // The path is put in here, before the outer text is filled, so a "%1" within the path would
    // stay as it is.
    const QString whereNoted = QStringLiteral("le fichier %1, qui tient lieu du registre de Windows")
                                   .arg(platform::registryFilePath());
#endif
    return QStringLiteral("Aucune base de données connue : choisissez le fichier de la base Lignorama "
                          "(extension .fdb) avec le bouton à droite du champ « Base de données ».\n"
                          "Lignorama note l'emplacement de sa base (valeur PathFileNameBdd) ; Gardebase "
                          "le lit au démarrage dans %1.\n"
                          "Le fichier de sauvegarde (.fbk) est la copie de la base que « Sauvegarde » "
                          "écrit et d'où « Restauration » recrée une base ; il est proposé dans le "
                          "dossier « backup » à côté de la base.")
        .arg(whereNoted);
}
