#include "dialogs/dialogtime.h"

#include <QElapsedTimer>

namespace {

// Windows are opened and answered on the window thread only.
int openWindows = 0;
qint64 closedMs = 0;
QElapsedTimer sinceFirstOpened;

} // namespace

DialogTime::DialogTime() {
    if (openWindows++ == 0)
        sinceFirstOpened.start();
}

DialogTime::~DialogTime() {
    if (--openWindows == 0)
        closedMs += sinceFirstOpened.elapsed();
}

qint64 DialogTime::totalMs() {
    return closedMs + (openWindows > 0 ? sinceFirstOpened.elapsed() : 0);
}
