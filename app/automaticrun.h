#pragma once

#include "app/commandline.h"
#include "ops/operationreport.h"

#include <functional>

// The end of a run of the automatic backup (--automatique): its outcome is kept for the window
// and the check at login, and a failure is told on the desktop, since nobody reads the output of
// a scheduled run. A line of print says what could not be done.
void endAutomaticRun(const commandline::Request& request, const OperationResult& result,
                     const std::function<void(const QString&)>& print);
