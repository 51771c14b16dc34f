#include "ops/newdatabaseguard.h"

#include "platform/pathstyle.h"

#include <QFile>
#include <QFileInfo>

NewDatabaseGuard::NewDatabaseGuard(const QString& database) : m_database(database) {
    m_removable =
        platform::isLocalDatabasePath(database, platform::nativePathStyle()) && !QFileInfo::exists(database);
}

void NewDatabaseGuard::discardPartialDatabase() {
    if (m_removable && QFileInfo(m_database).isFile())
        QFile::remove(m_database);
}
