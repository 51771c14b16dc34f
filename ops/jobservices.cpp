/*
 * Chooses at construction where a job's services report: the front end the run's report already
 * has, or a windowless one owned here. In both cases error texts reach the run, through a signal
 * connection in the first and showError in the second.
 */
#include "ops/jobservices.h"

#include "localdb/tiblocaldbsupport.h"
#include "ops/operationrun.h"

#include <QRegularExpression>

namespace {

// Without a window: lines to the job's tool log, errors to its errors.
class ServicesInRun : public WindowlessServices {
public:
    ServicesInRun(OperationRun& run, std::function<void(const QString&)> lines)
        : WindowlessServices(std::move(lines)), m_run(run) {}
    void showError(const QString& text) override { m_run.error(text); }

private:
    OperationRun& m_run;
};

} // namespace

JobServices::JobServices(OperationRun& run, TIBLocalDBSupport& support, const QString& temporaryPattern,
                         const QString& knownName) {
    if (ServiceFrontEnd* shown = run.report().services()) {
        support.setFrontEnd(shown);
        // The lambda holds a reference to the run, so the destructor cuts this connection in case
        // the support outlives the run.
        m_errors = QObject::connect(&support, &TIBLocalDBSupport::errorShown,
                                    [&run](const QString& text) { run.noteError(text); });
        return;
    }
    const LogSink log = run.toolLog();
    const QRegularExpression temporary(temporaryPattern);
    m_windowless = std::make_unique<ServicesInRun>(run, [log, temporary, knownName](const QString& line) {
        // An empty pattern matches between all characters: replacing it with "X" would turn "ab"
        // into "XaXbX".
        log(temporary.pattern().isEmpty() ? line : QString(line).replace(temporary, knownName));
    });
    support.setFrontEnd(m_windowless.get());
}

JobServices::~JobServices() {
    QObject::disconnect(m_errors);
}
