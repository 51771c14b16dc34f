/*
 * Reads the default database name from the settings, without caching it here.
 */
#include "dbaccess/identfb.h"

#include "settings/usersettings.h"

QString ReadDefaultDatabaseName() {
    QString name;
    ReadSettingString(QStringLiteral("Path"), QStringLiteral("PathFileNameBdd"), QString(), name);
    return name;
}
