#include "platform/utf8locale.h"

#include <QByteArray>
#include <QtGlobal>

#include <clocale>

#include <langinfo.h>

namespace platform {

namespace {

bool characterSetIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
}

} // namespace

void useUtf8CharacterSet() {
    if (std::setlocale(LC_CTYPE, "") && characterSetIsUtf8())
        return;
    // Only the character set changes: messages, dates and numbers stay as the session has them.
    // LC_ALL, when set, wins over LC_CTYPE for whoever reads the environment next.
    const char* variable = qEnvironmentVariableIsEmpty("LC_ALL") ? "LC_CTYPE" : "LC_ALL";
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) && characterSetIsUtf8()) {
            qputenv(variable, name);
            return;
        }
    }
}

} // namespace platform
