#include "platform/devicesync.h"

#include <QFile>

#include <io.h>

namespace platform {

bool flushToDevice(QFile& file) {
    // _commit flushes the handle's buffers to the device (FlushFileBuffers).
    return file.flush() && ::_commit(file.handle()) == 0;
}

void forgetCachedPages(QFile&) {
    // Windows keeps no hint for this; the bytes read back are still compared.
}

bool flushFolder(const QString&) {
    // A rename is written with the volume's metadata; nothing to ask for.
    return true;
}

} // namespace platform
