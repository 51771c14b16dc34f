/*
 * Latches the stop before signalling it, so slots already see raised() true.
 */
#include "ops/localdb/stoprequest.h"

void StopRequest::raise() {
    if (m_raised)
        return;
    m_raised = true;
    emit raisedNow();
}
