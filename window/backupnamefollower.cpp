/*
 * Recomputes the name proposed for the previous database and compares it exactly, case included:
 * one differing character makes the text the user's own.
 */
#include "window/backupnamefollower.h"

#include "platform/pathstyle.h"

QString followedBackupName(const QString& previousDatabase, const QString& chosenDatabase,
                           const QString& backupText, platform::PathStyle style) {
    const bool proposedByTheProgram =
        backupText.isEmpty() || backupText == platform::backupNameFor(previousDatabase, style);
    return proposedByTheProgram ? platform::backupNameFor(chosenDatabase, style) : backupText;
}
