#pragma once

#include <QByteArray>
#include <QString>

// The process-wide table of named texts that modules fill while they start:
// each entry has a name, a type ("PO" for a translation catalogue) and its text.
// Names and types are compared without regard to case, as the unit names they
// are built from. Registering a name and type again replaces the text.
void RegisterEmbeddedText(const QString& name, const QString& type, const QByteArray& text);

// Copies the text registered under this name and type into `text`; false when
// there is none.
bool FindEmbeddedText(const QString& name, const QString& type, QByteArray& text);
