/*
 * Adds CREATE_NO_WINDOW as Qt launches the process: call it before start().
 */
#include "ops/childwindow.h"

#include <QProcess>

#include <windows.h>

void HideChildWindow(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}
