#include "platform/volumeidentity.h"

#include <QStorageInfo>

namespace platform {

// The volume's GUID path ("\\?\Volume{...}\"), which Windows keeps for a disk whatever drive
// letter it gets.
QString volumeIdOf(const QStorageInfo& storage) {
    return QString::fromLatin1(storage.device());
}

} // namespace platform
