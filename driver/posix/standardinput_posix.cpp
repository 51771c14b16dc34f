#include "driver/standardinput.h"

#include <fcntl.h>
#include <unistd.h>

bool EnsureStandardInputIsNull() {
    const int nullDevice = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullDevice < 0)
        return false;
    // dup2 keeps descriptor 0, the one the engine reads, and clears O_CLOEXEC on it.
    const bool replaced = nullDevice == STDIN_FILENO || ::dup2(nullDevice, STDIN_FILENO) == STDIN_FILENO;
    if (nullDevice != STDIN_FILENO)
        ::close(nullDevice);
    return replaced;
}
