#include "platform/volumeidentity.h"

#include <QStorageInfo>

namespace platform {

namespace {

Volume volume(const QStorageInfo& storage) {
    return {storage.rootPath(), storage.name(), volumeIdOf(storage)};
}

} // namespace

#ifdef Q_OS_WIN
// The volume's GUID path ("\\?\Volume{...}\"), which Windows keeps for a disk whatever drive
// letter it gets. (Elsewhere: posix/volumeidentity_posix.cpp.)
QString volumeIdOf(const QStorageInfo& storage) {
    return QString::fromLatin1(storage.device());
}
#endif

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
