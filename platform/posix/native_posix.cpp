/*
 * Supplies the Posix answers where systems differ: the path style, the file names of Firebird's
 * tool and libraries, and whether the system's client may open local files.
 */
#include "platform/pathstyle.h"
#include "platform/programnames.h"

namespace platform {

PathStyle nativePathStyle() {
    return PathStyle::Posix;
}

QString gbakProgramName() {
    return QStringLiteral("gbak");
}

QStringList clientLibrariesBesideProgram() {
    return {QStringLiteral("libfbclient.so.2"), QStringLiteral("libfbembed.so")};
}

QString defaultClientLibraryName() {
    return QStringLiteral("libfbclient.so.2");
}

bool systemClientMayOpenLocalFiles() {
    return true;
}

// "Engine12" gives "libEngine12.so".
QString pluginFileName(const QString& plugin) {
    return QStringLiteral("lib") + plugin + QStringLiteral(".so");
}

} // namespace platform
