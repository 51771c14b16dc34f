#pragma once

#include <QString>
#include <QStringList>

// Fills a message template: each "@ARG", left to right, takes the next value.
// Inserted values are never searched again; a placeholder left without a value
// becomes nothing.
QString FormatArgs(const QString& templateText, const QStringList& values);
