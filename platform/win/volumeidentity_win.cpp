#include "platform/volumeidentity.h"

#include <QStorageInfo>

namespace platform {

namespace {

// The volume's GUID path ("\\?\Volume{...}\"), which Windows keeps for a disk whatever drive
// letter it gets.
Volume volume(const QStorageInfo& storage) {
    return {storage.rootPath(), storage.name(), QString::fromLatin1(storage.device())};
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
