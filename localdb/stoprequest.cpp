/*
 * Keeps a stop request and the work's final result exclusive: whichever of raise() and settle()
 * comes first makes the other do nothing.
 */
#include "localdb/stoprequest.h"

void StopRequest::raise() {
    if (m_raised || m_settled)
        return;
    m_raised = true;
    emit raisedNow();
}

void StopRequest::beginQuestion() {
    m_pending = !m_settled;
}

void StopRequest::answer(bool stop) {
    if (!m_pending)
        return;
    if (stop)
        raise();
    m_pending = false;
    emit answered();
}

void StopRequest::settle() {
    if (m_settled || m_raised)
        return;
    m_settled = true;
    // Settling closes an open question too, so work waiting for answered() continues; a later
    // answer() is ignored.
    const bool wasPending = m_pending;
    m_pending = false;
    emit settledNow();
    if (wasPending)
        emit answered();
}

void StopRequest::reopen() {
    if (!m_settled)
        return;
    m_settled = false;
    m_raised = false;
    emit reopenedNow();
}
