/*
 * Holds the French messages of backup and restore as constants shared by the whole program. The
 * header's extern declarations must be seen first: a const at namespace scope is otherwise private
 * to its file, and the other files would not link. A text with "@ARG" needs one value for each
 * marker, in the order the sentence names them, so rewording a text can also mean changing its
 * callers. Line breaks are written \r\n throughout.
 */
#include "resources/u_restorestrings.h"

namespace u_restorestrings {

// One value, the version, at the very end.
const QString rb_caption =
    QStringLiteral("Sauvegarde / Restauration bases de données Lignorama - version @ARG");
const QString rb_cannot_connect = QStringLiteral("Connexion à la base de données impossible.");

// Lines 2 to 4 name what the program was built with.
const QString rb_infos = QStringLiteral(
    "Gardebase a été développé spécifiquement pour sauvegarder et restaurer des bases de données "
    "Lignorama.\r\n"
    "Environnement de développement : Qt " QT_VERSION_STR " (Qt Widgets), CMake.\r\n"
    "Compilateur : " GARDEBASE_COMPILER_TEXT ".\r\n"
    "Accès aux bases : bibliothèque cliente Firebird (interface C++ de fbclient), "
    "version " GARDEBASE_FIREBIRD_TEXT ".\r\n"
    "Version minimale de Firebird pour la restauration: 2.5\r\n"
    "\r\n"
    "Cet utilitaire vous permet de sauvegarder votre base de données dans un fichier externe de type "
    "\"backup\" et "
    "de la restaurer ou la recréer à partir de ce fichier ou d'une autre sauvegarde du même type (fichier "
    "d'extension .FBK ou .GBK) effectuée automatiquement lors d'une optimisation ou si la sauvegarde au "
    "démarrage "
    "a été activée.\r\n"
    "La restauration d'une base à partir de son propre fichier de sauvegarde est équivalente à une "
    "optimisation. "
    "En fin de restauration l'indicateur d'optimisation de la base est également réinitialisé.\r\n"
    "ATTENTION: pour effectuer la restauration, ni Lignorama ni aucun autre logiciel ne doit être connecté à "
    "la "
    "base à restaurer. Cette opération remplace le fichier de la base.\r\n"
    "La sauvegarde/restauration d'une base distante avec un fichier de sauvegarde local nécessite "
    "l'installation "
    "de Gbak (utilitaire fourni et installé avec Firebird serveur).");

// No marker here: there is no database name to show yet.
const QString rb_database_not_defined = QStringLiteral("Opération impossible,\r\nbase non définie.");
const QString rb_save_file_not_defined =
    QStringLiteral("Opération impossible,\r\nfichier de sauvegarde non défini.");
// Two values: the database, then the backup file that receives it. Swapped, the question would
// still read well but state the wrong direction.
const QString rb_confirm_you_asked_database_saving =
    QStringLiteral("Vous avez demandé la sauvegarde de la base\r\n@ARG\r\ndans le fichier de "
                   "sauvegarde\r\n@ARG\r\nSi le fichier de "
                   "sauvegarde existe il sera remplacé par celui-ci.\r\n\r\nConfirmez-vous que c'est bien ce "
                   "que vous voulez ?");
// Says both that the folder is missing and that it cannot be created, so it only holds true once
// creating it has failed.
const QString rb_cannot_save_directory_does_not_exists = QStringLiteral(
    "Opération impossible, le répertoire de sauvegarde\r\n@ARG\r\nn'existe pas et ne peut être créé.");

// The path comes last, after the advice, and is followed by a line break.
const QString rb_database_to_restore_must_be_in_you_home = QStringLiteral(
    "Opération impossible, la base doit être dans votre dossier personnel.\r\nVous pourrez la choisir dans "
    "Lignorama dans \"Généalogies\".\r\n@ARG\r\n");
// The value is the existing database the user is asked to rename.
const QString rb_database_to_restore_must_not_exist =
    QStringLiteral("Opération impossible, la base existe.\r\nRenommez cette base de données :\r\n@ARG\r\n");
const QString rb_keep_you_data = QStringLiteral("Gardez vos informations. La restauration peut les effacer.");
// Same two values in the same order as for a backup, database first, although the data now flows
// from the second to the first. It promises a new database, so it does not suit a name already in
// use; rb_confirm_restore_setting_aside covers that case.
const QString rb_confirm_you_asked_database_restoring =
    QStringLiteral("Vous avez demandé la restauration de la base\r\n@ARG\r\nà partir du fichier de "
                   "sauvegarde\r\n@ARG\r\nUne nouvelle base sera créée sous ce nom.\r\n\r\n"
                   "Confirmez-vous que c'est bien ce que vous voulez ?");
const QString rb_restoring_with_gbak = QStringLiteral("Restauration par Gbak.");
// Reports errors, while the next text only says that the restore is over.
const QString rb_errors_while_restoring = QStringLiteral("Erreurs au cours de la restauration.");
const QString rb_restore_ended = QStringLiteral("Restauration terminée.");

const QString rb_execute_command = QStringLiteral("Exécution commande: @ARG");

// The value is the backup file, since that is the name the user has to change.
const QString rb_cannot_save_into_the_database = QStringLiteral(
    "Opération impossible, le fichier de sauvegarde\r\n@ARG\r\nest le fichier de la base de données "
    "elle-même.\r\nChoisissez un autre fichier de sauvegarde.");
// The mirror case: here the value is the database, and the advice is to rename that.
const QString rb_cannot_restore_onto_the_backup = QStringLiteral(
    "Opération impossible, la base à restaurer\r\n@ARG\r\nest le fichier de sauvegarde lui-même.\r\n"
    "Choisissez un autre nom pour la base.");
// The limit counts bytes, not characters: in UTF-8 a name of 200 characters, 60 of them "é", takes
// 260 bytes and is too long.
const QString rb_database_name_too_long = QStringLiteral(
    "Opération impossible, le nom de la base\r\n@ARG\r\nest trop long : une sauvegarde n'en garde que "
    "255 octets et ne pourrait pas être restaurée.");
// The same 255 bytes, but for the path to restore to rather than the name a backup keeps.
const QString rb_restore_path_too_long = QStringLiteral(
    "Opération impossible, le chemin de la base à restaurer\r\n@ARG\r\nest trop long : Firebird "
    "n'accepte pas plus de 255 octets.");
// Its last line promises an untouched backup, so it belongs before anything is written over the
// old file.
const QString rb_cannot_create_file_in_save_directory = QStringLiteral(
    "Opération impossible, aucun fichier ne peut être créé dans le répertoire de sauvegarde\r\n@ARG\r\n"
    "La sauvegarde existante n'a pas été modifiée.");
// True only while the new file has not yet taken the place of the previous backup.
const QString rb_backup_not_complete = QStringLiteral(
    "Le fichier écrit n'est pas une sauvegarde complète : la sauvegarde précédente est conservée.");
// A warning and not a refusal: the value is the database found in the backup, for the user to
// compare.
const QString rb_file_holds_backup_of_database =
    QStringLiteral("Attention : ce fichier contient la sauvegarde de la base @ARG.");
const QString rb_file_is_not_a_backup =
    QStringLiteral("Attention : ce fichier n'est pas une sauvegarde de base de données.");
const QString rb_restore_not_made = QStringLiteral("La restauration n'a pas été effectuée.");
// Worded as an action to choose, without a final stop, unlike the sentences around it.
const QString rb_set_aside_and_restore = QStringLiteral("Mettre l'ancienne de côté et restaurer");
// The value is the new name the old database is kept under.
const QString rb_old_database_set_aside =
    QStringLiteral("L'ancienne base de données est gardée sous le nom @ARG");
// The opposite move: the value is the name the database has regained, not the one it was kept
// under.
const QString rb_old_database_put_back = QStringLiteral("L'ancienne base de données a repris son nom : @ARG");

// Three values: the database, the backup file, then the name the existing database will be kept
// under. The first and third are both database names, so a swap is easy to miss.
const QString rb_confirm_restore_setting_aside = QStringLiteral(
    "Vous avez demandé la restauration de la base\r\n@ARG\r\nà partir du fichier de "
    "sauvegarde\r\n@ARG\r\nCette base existe déjà : elle sera mise de côté sous le nom\r\n@ARG\r\n"
    "et la base restaurée prendra sa place.\r\n\r\nConfirmez-vous que c'est bien ce que vous "
    "voulez ?");
const QString rb_backup_file_missing =
    QStringLiteral("Opération impossible, le fichier de sauvegarde\r\n@ARG\r\nn'existe pas.");
// Separate from the missing file: something does exist at that path, but it is a folder.
const QString rb_backup_file_is_a_folder =
    QStringLiteral("Opération impossible, le fichier de sauvegarde\r\n@ARG\r\nest un dossier.");
const QString rb_restore_already_running =
    QStringLiteral("Opération impossible, une autre restauration de la base\r\n@ARG\r\nest en cours.");
// Says that nothing was changed, so it fits a cancel only when the old database still stands under
// its own name.
const QString rb_restore_cancelled = QStringLiteral("Restauration annulée : rien n'a été modifié.");
// For a database restored under another name, which the user must then choose in Lignorama.
const QString rb_restore_next_step =
    QStringLiteral("Vous pouvez maintenant la choisir dans Lignorama dans \"Généalogies\" : @ARG");
// For a database restored under its usual name, which leaves the user nothing to choose.
const QString rb_restore_next_step_same_name =
    QStringLiteral("Lignorama trouvera la base restaurée sous son nom habituel : @ARG");

// Two values: the database, then the name its old copy is kept under. A yes means giving that copy
// its name back.
const QString rb_interrupted_restore_put_back_question =
    QStringLiteral("Une restauration de la base\r\n@ARG\r\na été interrompue avant sa fin. L'ancienne base "
                   "de données est gardée sous le nom\r\n@ARG\r\n\r\nVoulez-vous lui redonner son nom ?");
const QString rb_interrupted_restore =
    QStringLiteral("Une restauration de la base @ARG a été interrompue avant sa fin.");
// The interruption came after the restore had finished, so there is nothing to put back.
const QString rb_interrupted_restore_after_its_end =
    QStringLiteral("La dernière restauration de la base @ARG est allée à son terme avant que Gardebase ne "
                   "soit interrompu : la base restaurée porte son nom.");
// Two values again, database then kept name, but no question: the kept file cannot be found.
const QString rb_interrupted_restore_kept_missing =
    QStringLiteral("Une restauration de la base @ARG a été interrompue avant sa fin ; l'ancienne base de "
                   "données, mise de côté sous le nom @ARG, est introuvable.");
// States the removal as done, so it is true only after the temporary file has been deleted.
const QString rb_interrupted_restore_temporary_removed =
    QStringLiteral("Une restauration de la base @ARG a été interrompue avant sa fin : son fichier temporaire "
                   "a été supprimé.");

} // namespace u_restorestrings
