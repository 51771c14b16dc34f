#include "window/startuptrace.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>

void StartupStep(const char* step) {
    static const bool traced = qEnvironmentVariableIsSet("GARDEBASE_STARTUP_TRACE");
    if (!traced)
        return;
    // The wall clock, not a clock of this process: the launch is timed by whoever started it.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::fprintf(stderr, "startup: %lld.%06lld %s\n", static_cast<long long>(now.count() / 1000000),
                 static_cast<long long>(now.count() % 1000000), step);
    std::fflush(stderr);
}
