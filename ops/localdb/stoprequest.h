#pragma once

#include <QObject>

// The user's request to stop the running backup or restore. Whoever runs the work (the
// child-process runner, the service runner) watches it and ends the work as soon as it is
// raised; the window raises it after the user has confirmed.
class StopRequest : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool raised() const { return m_raised; }

public slots:
    // Raising twice is the same as raising once.
    void raise();

signals:
    void raisedNow();

private:
    bool m_raised = false;
};
