#pragma once

#include "app/commandline.h"

#include <functional>

class StopRequest;

// One backup run from the command line, as the window's "Sauvegarde" button runs it (the same
// checks, the same tools, the temporary file replaced only on success, the verification and the
// dated copies when asked, the journal line), without any window: every line the window's log
// would show goes to `print`. Answers the program's exit status. A raised stop ends the backup,
// whose temporary file goes.
int runUnattendedBackup(const commandline::Request& request, const std::function<void(const QString&)>& print,
                        StopRequest* stop);
