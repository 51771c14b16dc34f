#include "ops/childwindow.h"

// A child process has no window of its own here.
void HideChildWindow(QProcess&) {}
