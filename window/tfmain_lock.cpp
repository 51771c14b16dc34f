// The operation lock of the main window: while a backup or a restore runs, no control reacts,
// the hourglass shows and the window refuses to close.
#include "window/tfmain.h"

#include "window/lastbackuplabel.h"
#include "window/lastcopylabel.h"
#include "window/screencursor.h"

#include <QCoreApplication>

void TFMain::DisableWindowControls() {
    // Let the window finish drawing before it stops reacting.
    QCoreApplication::processEvents();
    m_focusBeforeLock = focusWidget();
    FSavedCursor = ScreenCursor();
    SetScreenCursor(Qt::WaitCursor);
    FDisabledControls.emplace();
    for (QWidget* control : std::as_const(m_controls)) {
        // A control's own state, not the one it inherits: the panels are disabled first, and
        // the controls inside them must still be recorded as enabled by the operation.
        if (control->testAttribute(Qt::WA_ForceDisabled))
            continue;
        control->setEnabled(false);
        FDisabledControls->append(control);
    }
}

void TFMain::RestoreWindowControls() {
    // A control disabled before the operation ends disabled, even if the operation enabled it.
    for (QWidget* control : std::as_const(m_controls)) {
        const bool disabledByLock = FDisabledControls && FDisabledControls->contains(control);
        control->setEnabled(disabledByLock);
    }
    FDisabledControls.reset();
    SetScreenCursor(FSavedCursor);
    // Disabling the controls took the focus away; the keyboard user carries on where they were.
    if (m_focusBeforeLock && m_focusBeforeLock->isEnabled())
        m_focusBeforeLock->setFocus(Qt::OtherFocusReason);
    m_focusBeforeLock = nullptr;
}

OperationLock::OperationLock(TFMain& window) : m_window(window) {
    m_window.DisableWindowControls();
    m_window.FBusy = true;
}

OperationLock::~OperationLock() {
    m_window.FBusy = false;
    m_window.RestoreWindowControls();
    // The operation may have written the backup file.
    m_window.lbDerniereSauvegarde->refresh();
    m_window.lbDerniereCopie->refresh();
}
