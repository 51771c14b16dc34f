#pragma once

#include "platform/programversion.h"

#include <QString>
#include <optional>

// The program's version, read once from its version record and kept for the run.
class TVersionInfo {
public:
    static TVersionInfo& instance();
    bool hasBuildInformation() const { return m_version.has_value(); }
    const std::optional<platform::FileVersion>& fileVersion() const { return m_version; }

private:
    TVersionInfo();
    std::optional<platform::FileVersion> m_version;
};

// "major.minor.release.build" in decimal, or "No build information available".
QString FormatFileVersion(const std::optional<platform::FileVersion>& version);

// The version text of the running program (at most 255 characters).
QString ReadProgramVersion();
