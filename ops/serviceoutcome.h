#pragma once

#include <QObject>

class TIBLocalDBSupport;

// What became of a backup or a restore that the local database support ran through the
// server's services. The component reports a service's failure in its own windows and returns
// normally; its progress window, though, ends with OK only when the service succeeded and its
// result is there. This watches that window for the time of one call.
class ServiceOutcome : public QObject {
    Q_OBJECT

public:
    enum Result {
        NotRun,    // no service was started: the user cancelled, or the component refused
        Succeeded, // the progress window ended with OK
        Failed,    // the progress window ended otherwise
    };

    explicit ServiceOutcome(TIBLocalDBSupport& component);

    Result result() const { return m_result; }

private:
    Result m_result = NotRun;
};
