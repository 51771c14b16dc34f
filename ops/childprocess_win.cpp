#include "ops/childprocess.h"

#include <QProcess>

#include <windows.h>

void HideChildWindow(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
}

// A program that crashes on Windows ends with the exception's code as its exit status
// (0xC0000005 for an access violation): an NTSTATUS of error severity, which reads as a
// negative number. Qt itself reports a crash only for a process it killed.
bool ChildCrashed(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit ||
           static_cast<quint32>(process.exitCode()) >= 0xC0000000u;
}
