/*
 * Defines the French texts shown when a database cannot be opened or proves to be read-only. Those
 * containing "@ARG" need their values put in before display, and those ending in "\r\n\r\n" leave
 * a blank line for whatever text is joined after them. The header has to be included here: without
 * its extern declarations these const objects would be private to this file and users elsewhere
 * would not link.
 */
#include "dbaccess/u_common_resources.h"

namespace u_common_resources {

const QString rs_confirm_using_readonly_database =
    QStringLiteral("La base sélectionnée est en lecture seule !\r\n\r\nDésirez-vous quand même l'utiliser ?");
const QString rs_confirm_readonly_supress =
    QStringLiteral("Etes-vous certain d'enlever l'attribut \"lecture seule\" de cette base de données?");
const QString rs_error_cannot_connect_to_database =
    QStringLiteral("Erreur BASE : Impossible de se connecter à la base...");
const QString rs_error_cannot_start_software_with_a_readonly_database =
    QStringLiteral("Impossible d'utiliser le logiciel avec une base en lecture seule.");
const QString rs_error_database_file_doesnt_exist =
    QStringLiteral("Le fichier demandé :\r\n@ARG\r\nn'existe pas.");
const QString rs_error_database_too_old_or_corrupted =
    QStringLiteral("Base trop ancienne ou corrompue.\r\n\r\n");
// Takes one value, the alias, quoted on a line of its own.
const QString rs_error_verify_that_database_alias_is_defined_in_alias_conf_file =
    QStringLiteral("Vérifiez que le serveur Firebird est installé,\r\n"
                   "éventuellement que l'alias de la base \r\n"
                   "\"@ARG\"\r\n"
                   "est bien défini dans le fichier databases.conf de l'installation d'Lignorama,\r\n"
                   "et que le fichier correspondant existe.\r\n\r\n");
const QString rs_error_verify_that_its_file_exists = QStringLiteral("Vérifiez que son fichier existe.");
// Takes two values in this order: the server address, then the alias. Both markers are spelled the
// same, so only position tells them apart; a rewording that swaps them would swap the values
// shown.
const QString rs_error_verify_that_your_connected_to_network_server_address_alias_password =
    QStringLiteral("Vérifiez que vous êtes bien connecté à votre réseau,\r\n\r\n"
                   "que l'adresse du serveur \"@ARG\" est bonne,\r\n\r\n"
                   "que l'alias de la base \"@ARG\"est bien défini sur le serveur,\r\n\r\n"
                   "que le fichier correspondant existe,\r\n\r\n"
                   "et que l'identifiant et le mot de passe fournis lors de la connexion\r\n"
                   "sont bien enregistrés sur le serveur.");
// Names two possible causes, missing rights or an unexpected structure, so it must not be worded
// as a certain diagnosis of either.
const QString rs_error_you_are_identified_on_server_but_you_have_no_right_on_database =
    QStringLiteral("Vous êtes bien identifié sur ce serveur mais vous ne possédez\r\n"
                   "pas les droits d'utilisation de cette base de données ou\r\n"
                   "la base n'a pas la structure attendue.");
const QString rs_firebird_message = QStringLiteral("Message reçu de Firebird : ");

} // namespace u_common_resources
