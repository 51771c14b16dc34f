#pragma once

#include "app/commandline.h"

#include <functional>

class StopRequest;

// One backup or restore run from the command line, the same job as the window's buttons run,
// without any window: the lines the window's log would show go to `print` (the tools' own
// lines only when asked for with --detail), between a dated first line and a dated last line
// that says how it ended, so that a log file of unattended runs reads on its own. Nobody is
// there to answer a question: a backup that would replace a file of another kind, or a
// restore onto an existing database without --mettre-de-cote, is refused. Answers the
// program's exit status. A raised stop ends the operation; what it was writing goes.
int runUnattendedOperation(const commandline::Request& request,
                           const std::function<void(const QString&)>& print, StopRequest* stop);
