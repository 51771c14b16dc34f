/*
 * Fixed Windows answers to what the rest of the program asks about its platform; nothing here
 * looks at the machine.
 */
#include "platform/pathstyle.h"
#include "platform/programnames.h"

namespace platform {

PathStyle nativePathStyle() {
    return PathStyle::Windows;
}

QString gbakProgramName() {
    return QStringLiteral("gbak.exe");
}

QStringList clientLibrariesBesideProgram() {
    // A caller that tries the names in order meets fbclient.dll first.
    return {QStringLiteral("fbclient.dll"), QStringLiteral("fbembed.dll")};
}

QString defaultClientLibraryName() {
    return QStringLiteral("fbclient.dll");
}

bool systemClientMayOpenLocalFiles() {
    return false;
}

QString pluginFileName(const QString& plugin) {
    // The ending is added unconditionally: "abc" gives "abc.dll", but "abc.dll" would give
    // "abc.dll.dll".
    return plugin + QStringLiteral(".dll");
}

} // namespace platform
