#include "platform/devicesync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool flushToDevice(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

void forgetCachedPages(QFile& file) {
#if defined(POSIX_FADV_DONTNEED)
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
#else
    (void)file;
#endif
}

bool flushFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed;
}

} // namespace platform
