/*
 * Keeps the program's version in one shared object and turns it into text, with a fixed sentence
 * when there is none.
 */
#include "platform/versionsupport.h"

TVersionInfo& TVersionInfo::instance() {
    // Built at the first call, so the version is read then and not again.
    static TVersionInfo info;
    return info;
}

TVersionInfo::TVersionInfo() : m_version(platform::programFileVersion()) {}

QString FormatFileVersion(const std::optional<platform::FileVersion>& version) {
    if (!version)
        return QStringLiteral("No build information available");
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version->major)
        .arg(version->minor)
        .arg(version->release)
        .arg(version->build);
}

QString ReadProgramVersion() {
    return FormatFileVersion(TVersionInfo::instance().fileVersion()).left(255);
}
