#include "platform/volumeidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/statvfs.h>

namespace platform {

namespace {

// A file system's UUID, where the system lists it (udev's /dev/disk/by-uuid): the name the disk
// keeps whatever device it is plugged in as. Otherwise the file system's own id, which the
// usual Linux file systems derive from that UUID, and network shares from the share.
QString idOf(const QStorageInfo& storage) {
    const QString device = QFileInfo(QString::fromLocal8Bit(storage.device())).canonicalFilePath();
    if (!device.isEmpty()) {
        const QFileInfoList links =
            QDir(QStringLiteral("/dev/disk/by-uuid")).entryInfoList(QDir::System | QDir::Files);
        for (const QFileInfo& link : links) {
            if (link.canonicalFilePath() == device)
                return QStringLiteral("uuid:") + link.fileName();
        }
    }
    struct statvfs about {};
    if (::statvfs(QFile::encodeName(storage.rootPath()).constData(), &about) != 0 || about.f_fsid == 0)
        return QString();
    return QStringLiteral("fsid:%1").arg(quint64(about.f_fsid), 16, 16, QLatin1Char('0'));
}

Volume volume(const QStorageInfo& storage) {
    return {storage.rootPath(), storage.name(), idOf(storage)};
}

} // namespace

Volume volumeOf(const QString& path) {
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return {};
    return volume(storage);
}

QList<Volume> mountedVolumes() {
    QList<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (storage.isValid())
            volumes.append(volume(storage));
    }
    return volumes;
}

} // namespace platform
