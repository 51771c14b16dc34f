#pragma once

// The program run from its command line (see commandline.h): no window, no display needed;
// French lines on standard output. Answers the exit status.
int RunCommandLine(int argc, char* argv[]);
