/*
 * Reads and sets the owner's write bit through stat and chmod, both of which follow symbolic
 * links.
 */
#include "platform/fileattributes.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

bool isReadOnly(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return (st.st_mode & S_IWUSR) == 0;
}

bool clearReadOnly(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    // The mask drops the file type bits from st_mode; mode 0444 becomes 0644.
    return ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

} // namespace platform
