#include "ops/backupwriterlock.h"

#include "localdb/restoretarget.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

QString BackupWriterLock::lockFileFor(const QString& backupFile) {
    const QFileInfo backup(backupFile);
    return backup.absoluteDir().filePath(QLatin1Char('.') + backup.fileName() + QStringLiteral(".verrou"));
}

BackupWriterLock::BackupWriterLock(const QString& backupFile) {
    const QString lockFile = lockFileFor(backupFile);
    m_lock = std::make_unique<QLockFile>(lockFile);
    // A backup may take hours: only a lock whose process is gone is stale, never an old one.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        restoretarget::removeLeftoversBeside(
            QDir::toNativeSeparators(QFileInfo(backupFile).absoluteFilePath()),
            QFileInfo(lockFile).ownerId());
        return;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock file can be made there (a missing or read-only folder): no backup can be
        // written there either, and the backup's own checks say so.
        m_lock.reset();
        return;
    }
    qint64 pid = 0;
    QString host;
    QString program;
    m_lock->getLockInfo(&pid, &host, &program);
    m_lock.reset();
    const QString holder = host.isEmpty() || host == QSysInfo::machineHostName()
                               ? QStringLiteral("processus %1").arg(pid)
                               : QStringLiteral("processus %1 sur l'ordinateur %2").arg(pid).arg(host);
    m_refusal = QStringLiteral("Une autre sauvegarde vers ce fichier est en cours (Gardebase, %1) : attendez "
                               "qu'elle se termine.")
                    .arg(holder);
}

BackupWriterLock::~BackupWriterLock() = default;
