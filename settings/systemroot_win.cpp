/*
 * Asks Windows for its system folder, returned with forward slashes; a failed or oversized answer
 * gives an empty string.
 */
#include "settings/systemdirectory.h"

#include <QDir>

#include <windows.h>

QString SystemRootFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length > MAX_PATH)
        return QString();
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(length))) + u'/';
}
