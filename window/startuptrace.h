#pragma once

// With GARDEBASE_STARTUP_TRACE set in the environment, each step of the start-up writes
// "startup: <seconds since 1970> <step>" on standard error as it ends, so that the time from
// the program's launch to its window shown with the database checked can be taken apart.
// Without it, nothing is written.
void StartupStep(const char* step);
