#include "platform/programversion.h"
#include "platform/versionrecord.h"

namespace platform {

// Without version resources, the version is a record compiled into the program.
std::optional<FileVersion> programFileVersion() {
    return FileVersion{GARDEBASE_VERSION_MAJOR, GARDEBASE_VERSION_MINOR, GARDEBASE_VERSION_RELEASE,
                       GARDEBASE_VERSION_BUILD};
}

} // namespace platform
