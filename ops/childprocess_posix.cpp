#include "ops/childprocess.h"

#include <QProcess>

// A child process has no window of its own here.
void HideChildWindow(QProcess&) {}

// Killed by a signal (a segmentation fault, an abort): it has no exit status of its own.
bool ChildCrashed(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit;
}
