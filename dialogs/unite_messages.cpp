/*
 * Defines the French texts that the dialogs share. The include of the header matters: a
 * namespace-level const is local to its file unless an earlier extern declaration gives it
 * external linkage, so without it the other files would not link. Code that runs during the static
 * initialisation of another file should not read these, as the order between files is not fixed.
 */
#include "dialogs/unite_messages.h"

namespace unite_messages {

const QString gs_warning = QStringLiteral("Attention");
// A template for messages that name an error; the message window's caption uses the plain word.
const QString gs_error = QStringLiteral("Erreur : @ARG");
const QString gs_error_caption = QStringLiteral("Erreur");
const QString gs_information = QStringLiteral("Informations");
const QString gs_confirmation = QStringLiteral("Confirmation");

const QString gs_yes = QStringLiteral("Oui");
const QString gs_yestoall = QStringLiteral("Oui à tout");
const QString gs_no = QStringLiteral("Non");
const QString gs_notoall = QStringLiteral("Non à tout");
const QString gs_ok = QStringLiteral("OK");
const QString gs_cancel = QStringLiteral("Annuler");
const QString gs_ignore = QStringLiteral("Ignorer");
const QString gs_retry = QStringLiteral("Réessayer");

const QString gs_press_ctrl_c_to_copy_text = QStringLiteral("Appuyez sur Ctrl+C pour copier ce texte.");

const QString gs_please_wait = QStringLiteral("Merci de patienter...");
const QString gs_cancel_stops_work_asap = QStringLiteral("Arrêtera l'opération en cours dès que possible.");

} // namespace unite_messages
