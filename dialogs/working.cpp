/*
 * Keeps the two handler slots, empty at start, and a process-wide cancel flag that starts false
 * and is not reset by reading.
 */
#include "dialogs/working.h"

ShowWorkingProc ShowWorkingHandler;
HideWorkingProc HideWorkingHandler;

namespace {
bool cancelRequested = false;
}

bool WorkingCancelRequested() {
    return cancelRequested;
}
void ClearWorkingCancelRequest() {
    cancelRequested = false;
}

void ShowWorking(const QString&, bool) {}
void HideWorking() {}
