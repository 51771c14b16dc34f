/*
 * Words the closing French sentence of a backup, restore or verification from values the caller
 * passes in, and keeps no state between calls. Success and failure lines open with their mark,
 * while the unchanged and cancelled ones carry none. The success lines all take their duration
 * from elapsedText.
 */
#include "ops/outcomeline.h"

#include "ops/backuprecord.h"
#include "ops/operationjournal.h"
#include "resources/u_restorestrings.h"

namespace outcomeline {

QString backupMade(const QString& file, qint64 size, qint64 durationMs, bool verified, const QString& copy) {
    // One arg call fills the four places in a single pass, so a file name holding "%2" is not
    // taken for a placeholder. The copy's text is appended afterwards, unscanned.
    return SuccessMark +
           QStringLiteral("Fichier : %1 ; taille : %2 ; durée : %3 ; vérifiée : %4")
               .arg(file, operationjournal::sizeText(size), elapsedText(durationMs),
                    verified ? QStringLiteral("oui") : QStringLiteral("non")) +
           (copy.isEmpty() ? QString() : QStringLiteral(" ; copie : ") + copy);
}

QString databaseMade(const QString& database, qint64 size, qint64 durationMs) {
    // Any negative size, not just -1, gives the unknown wording; 0 is still formatted as a size.
    const QString sizeText =
        size < 0 ? QStringLiteral("inconnue (sur le serveur)") : operationjournal::sizeText(size);
    return SuccessMark + QStringLiteral("Base de données : %1 ; taille : %2 ; durée : %3")
                             .arg(database, sizeText, elapsedText(durationMs));
}

QString backupVerified(const QString& file, qint64 size, qint64 durationMs) {
    return SuccessMark + QStringLiteral("Sauvegarde vérifiée : %1 ; taille : %2 ; durée : %3")
                             .arg(file, operationjournal::sizeText(size), elapsedText(durationMs));
}

QString failure(const QString& reason) {
    return FailureMark + QStringLiteral("Erreur : ") + reason;
}

QString unchanged(const QDateTime& since) {
    return QStringLiteral("Base inchangée depuis la sauvegarde du %1 : rien à faire.")
        .arg(backuprecord::shownDate(since));
}

QString cancelled(failurereason::Operation operation) {
    return operation == failurereason::Operation::Restore
               ? u_restorestrings::rb_restore_cancelled
               : QStringLiteral("Sauvegarde annulée : rien n'a été modifié.");
}

} // namespace outcomeline

QString elapsedText(qint64 milliseconds) {
    // Part seconds are dropped, and minutes wrap at 60 because hours are put in front separately:
    // 3725999 ms gives 3725 s, "02:05", then "1:02:05".
    const qint64 seconds = milliseconds / 1000;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds < 3600 ? minutesSeconds : QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesSeconds);
}
