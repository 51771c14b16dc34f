#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// Turns the session's requests to end the program (SIGTERM, SIGINT) into a signal of the
// event loop, so that the program can end as the user would end it, settings saved, instead of
// dying on the spot. One at a time in the program.
//
// The Firebird client library installs handlers of its own for both at its first connection,
// and those shut its engine down at once, under a running backup or restore. So these
// handlers are put back whenever another one has taken their place: on reclaim(), and by a
// watch that runs until the first time it had to put them back (the library installs its own
// once).
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Puts this program's handlers back if another took their place.
    void reclaim();

    // From now on the requests reach only a thread of this object's own: no thread started
    // later (the engine's) is ever interrupted by them. An engine thread woken by a signal
    // in the middle of a wait may leave the engine spinning for good, in the detach that
    // follows a stopped backup. Call it before any such thread starts.
    void keepFromOtherThreads();

signals:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_watch = nullptr;
    struct Receiver;
    Receiver* m_receiver = nullptr;
};
