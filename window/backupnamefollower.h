#pragma once

#include "platform/pathstylekind.h"

#include <QString>

// The backup field follows the chosen database as long as it holds no name of the user's own:
// when it is empty or still holds the name proposed for the previous database, it gets the name
// proposed for the new one (for a database on a server, none: the field is emptied). A name the
// user typed himself is returned unchanged.
QString followedBackupName(const QString& previousDatabase, const QString& chosenDatabase,
                           const QString& backupText, platform::PathStyle style);
