/*
 * Both functions turn the QString path into the wide string that the Win32 side takes.
 */
#include "platform/fileattributes.h"
#include "platform/win/winfileattributes.h"

namespace platform {

bool isReadOnly(const QString& path) {
    return win::isReadOnly(path.toStdWString());
}

bool clearReadOnly(const QString& path) {
    return win::clearReadOnly(path.toStdWString());
}

} // namespace platform
