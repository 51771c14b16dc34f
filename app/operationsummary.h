#pragma once

#include <QString>

class TFMain;

// The end of an operation: one line in the journal of the settings folder.
void summariseOperation(TFMain& window, const QString& operation, const QString& database,
                        const QString& file, bool succeeded);
