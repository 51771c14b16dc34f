#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;
class TIBServices;

// Runs one service (a backup or a restore) in a thread of its own, so that the window that
// shows its progress keeps repainting through the service's silent stretches. Lines and the
// end arrive as queued signals, in the order the server sent them.
class ServiceRunner : public QObject {
    Q_OBJECT

public:
    using Start = std::function<void(TIBServices&)>;
    // Hands each output line to `line`; raises an EIBError when the service fails.
    using Work = std::function<void(const std::function<void(const QString&)>& line)>;

    // The service started by `start` on an attached services connection.
    ServiceRunner(TIBServices& services, Start start, QObject* parent = nullptr);
    // Any other way of running the service (a child process, for one).
    explicit ServiceRunner(Work work, QObject* parent = nullptr);
    // Waits for the service to end.
    ~ServiceRunner() override;

    void run();
    bool isRunning() const;

signals:
    void lineReceived(const QString& line);
    // errorText is empty when neither the start nor any query reported an error.
    void finished(const QString& errorText);

private:
    void work();

    Work m_work;
    QThread* m_thread = nullptr;
};
