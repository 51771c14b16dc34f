#include "settings/systemdirectory.h"

// The nearest thing to the Windows system folder: where the system's programs live.
QString SystemRootFolder() {
    return QStringLiteral("/usr/bin/");
}
