#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// Asks for the user name, password and role of a connection to databaseName.
// Returns true when the user confirmed with OK; only then are userName,
// password and role replaced by the answers, stripped of surrounding blanks
// and control characters.
bool ShowLoginDialog(const QString& databaseName, QString& userName, QString& password, QString& role,
                     QWidget* owner);

// Where the login window goes on its reference window: centred on the
// reference's client origin and size, then kept inside the work area (bottom,
// top, right, left, in that order, so that top and left win on a small screen).
// Sizes are those of whole windows, frames included.
QPoint LoginDialogPosition(QPoint referenceClientOrigin, QSize referenceSize, QSize dialogSize,
                           const QRect& workArea);

// The default database named in the settings file ("Path"/"PathFileNameBdd"),
// empty when there is none.
QString ReadDefaultDatabaseName();
