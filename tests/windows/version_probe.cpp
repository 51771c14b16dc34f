// Tells, by its exit status, whether the running program finds a version
// resource in its own file: 0 when it has none, 1 when it has one.
#include "platform/programversion.h"

int main() {
    return platform::programFileVersion() ? 1 : 0;
}
