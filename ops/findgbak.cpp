#include "ops/findgbak.h"

#include "platform/pathstyle.h"
#include "platform/programnames.h"
#include "platform/registry.h"
#include "platform/systemfolders.h"

#include <QFileInfo>

namespace {

const QString FirebirdInstancesKey = QStringLiteral("SOFTWARE\\Firebird Project\\Firebird Server\\Instances");

bool isFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace

QString FindGbak(const QString& programFolder) {
    const QString gbakName = platform::gbakProgramName();
    QString result = gbakName;

    if (isFile(programFolder + gbakName))
        result = programFolder + gbakName;

    // The installer records the server's folder as it is, usually with its trailing separator;
    // the value is used unchanged, so a value without one names no file and is ignored.
    const std::optional<QString> instance = platform::readRegistryString(
        platform::RegistryHive::LocalMachine, FirebirdInstancesKey, QStringLiteral("DefaultInstance"));
    if (instance) {
        const QString candidate = *instance + QStringLiteral("bin") +
                                  platform::pathSeparator(platform::nativePathStyle()) + gbakName;
        if (isFile(candidate))
            result = candidate;
    }
    return result;
}

QString FindGbak() {
    return FindGbak(platform::programFolder());
}
