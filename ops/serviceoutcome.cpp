/*
 * Turns the component's progress window signals into one result, which a later window overwrites.
 */
#include "ops/serviceoutcome.h"

#include "ops/localdb/serviceprogresswindow.h"
#include "ops/localdb/tiblocaldbsupport.h"

ServiceOutcome::ServiceOutcome(TIBLocalDBSupport& component) {
    connect(&component, &TIBLocalDBSupport::progressWindowOpened, this,
            [this](ServiceProgressWindow* window) {
                // Stands until the window finishes, so one that never does counts as failed.
                m_result = Failed;
                connect(window, &QDialog::finished, this,
                        [this](int result) { m_result = result == QDialog::Accepted ? Succeeded : Failed; });
            });
}
