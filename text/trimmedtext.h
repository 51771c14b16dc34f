#pragma once

#include <QString>

// The text without the characters of codes 0 to 32 at both ends: how names typed by
// the user (a database, a backup file, a login answer) are cleaned before use.
QString TrimmedText(const QString& text);
