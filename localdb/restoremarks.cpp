#include "localdb/restoremarks.h"

#include "platform/pathstyle.h"

#include <QFile>
#include <QSaveFile>

namespace restoremarks {

namespace {

QString besideWithSuffix(const QString& database, const QString& suffix) {
    const QString folder = platform::folderPart(database, platform::nativePathStyle());
    return folder + QLatin1Char('.') + database.mid(folder.size()) + suffix;
}

} // namespace

QString lockFileFor(const QString& database) {
    return besideWithSuffix(database, QStringLiteral(".restauration.lock"));
}

QString setAsideMarkFor(const QString& database) {
    return besideWithSuffix(database, QStringLiteral(".mise-de-cote"));
}

bool writeSetAsideMark(const QString& database, const QString& keptName) {
    // Written whole or not at all: a mark cut short would send the old database's name astray.
    QSaveFile mark(setAsideMarkFor(database));
    if (!mark.open(QIODevice::WriteOnly))
        return false;
    mark.write(keptName.toUtf8() + '\n');
    return mark.commit();
}

QString readSetAsideMark(const QString& database) {
    QFile mark(setAsideMarkFor(database));
    if (!mark.open(QIODevice::ReadOnly))
        return QString();
    QString name = QString::fromUtf8(mark.readLine(64 * 1024));
    if (name.endsWith(QLatin1Char('\n')))
        name.chop(1);
    return name;
}

void removeSetAsideMark(const QString& database) {
    QFile::remove(setAsideMarkFor(database));
}

} // namespace restoremarks

RestoreLock::RestoreLock(const QString& database) : m_lock(restoremarks::lockFileFor(database)) {
    // Only a program that has ended leaves its lock to be taken: however long a restore runs,
    // its lock stays its own.
    m_lock.setStaleLockTime(0);
    m_takenByAnother = !m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError;
}
