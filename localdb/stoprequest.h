#pragma once

#include <QObject>

// The user's request to stop the running backup or restore. Whoever runs the work (the
// child-process runner, the service runner) watches it and ends the work as soon as it is
// raised; the window raises it after the user has confirmed.
//
// While the confirmation is open the request is pending: the user may still say "Oui", so
// nothing that cannot be undone (the new backup put in place of the previous one, a dated
// copy made or removed) may happen until the answer is known. Once such a step has been
// taken, the request is settled: a stop would no longer change anything, so none is
// accepted and none is asked for.
class StopRequest : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool raised() const { return m_raised; }
    // The confirmation is open.
    bool pending() const { return m_pending; }
    // Too late to stop: the work has made its result final.
    bool settled() const { return m_settled; }

    // Around the confirmation: the work's final steps wait for its answer.
    void beginQuestion();
    void answer(bool stop);

    // The work has made its result final: the stop is refused from now on.
    void settle();
    // A step of its own begins after the result was made final (the copy of a good backup to
    // another place): a stop is offered again, and ends that step only.
    void reopen();

public slots:
    // Raising twice is the same as raising once. A settled request is not raised.
    void raise();

signals:
    void raisedNow();
    // The open confirmation has been answered (whatever the answer).
    void answered();
    void settledNow();
    void reopenedNow();

private:
    bool m_raised = false;
    bool m_pending = false;
    bool m_settled = false;
};
