#pragma once

#include <QString>

class QComboBox;

// What a first start says when no database is known yet: neither Lignorama's registry keys
// nor an earlier run gave one, so the database field is empty and has no history.
bool NoDatabaseKnown(const QComboBox& databaseField);

// Three lines for the log: how to choose the database, where Lignorama notes it, and what
// the backup file is.
QString FirstRunHint();
