#pragma once

#include "ops/failurereason.h"

#include <QDateTime>
#include <QString>

// The last line of one backup or restore, the same on every front end: on success it names the
// file made, its size, the time taken and, for a backup, whether it was verified; on failure it
// gives the reason, in French for the causes a user can act on, else in the tool's own words.
namespace outcomeline {

// A line that says what was made begins with a tick, one that says why nothing was made with a
// cross, so that they stand out without relying on colour alone.
inline const QString SuccessMark = QStringLiteral("\u2714 ");
inline const QString FailureMark = QStringLiteral("\u2716 ");

// The last line of an operation the user stopped: no outcome line follows it.
inline constexpr const char* StoppedByUser = "Opération arrêtée par l'utilisateur.";

// "✔ Fichier : <file> ; taille : 12,3 Mo ; durée : 00:04 ; vérifiée : oui", then, when a copy to
// the second place was asked for, " ; copie : vérifiée sur le disque « SAUVEGARDES »" or
// " ; copie : non faite : le disque « SAUVEGARDES » n'est pas branché".
QString backupMade(const QString& file, qint64 size, qint64 durationMs, bool verified,
                   const QString& copy = QString());
// "✔ Base de données : <database> ; taille : 12,3 Mo ; durée : 00:04" (size -1: on a server)
QString databaseMade(const QString& database, qint64 size, qint64 durationMs);
// "✔ Sauvegarde vérifiée : <file> ; taille : 12,3 Mo ; durée : 00:04"
QString backupVerified(const QString& file, qint64 size, qint64 durationMs);
// "✖ Erreur : <reason>"
QString failure(const QString& reason);
// "Base inchangée depuis la sauvegarde du 17/12/2026 à 21:04 : rien à faire." (no mark: nothing
// was made, and nothing failed); `since`: when that backup was made.
QString unchanged(const QDateTime& since);
// How such a run ended, in the journal and the command line's last line.
inline const QString UnchangedSummary = QStringLiteral("base inchangée, rien à faire");
// "Restauration annulée : rien n'a été modifié." (no mark: not an error)
QString cancelled(failurereason::Operation operation);

} // namespace outcomeline

// mm:ss (or h:mm:ss from one hour on).
QString elapsedText(qint64 milliseconds);
