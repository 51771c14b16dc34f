#include "app/terminationsignals.h"

// A window program on Windows is asked to end through its window (the close message), which
// the window handles itself: nothing to turn into a request here.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::reclaim() {}

void TerminationSignals::keepFromOtherThreads() {}
