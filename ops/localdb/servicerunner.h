#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;
class TIBServices;

// Runs one service (a backup or a restore) on an attached services connection
// in a thread of its own, so that the window that shows its progress keeps
// repainting through the service's silent stretches. Lines and the end arrive
// as queued signals, in the order the server sent them.
class ServiceRunner : public QObject {
    Q_OBJECT

public:
    using Start = std::function<void(TIBServices&)>;

    ServiceRunner(TIBServices& services, Start start, QObject* parent = nullptr);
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

    TIBServices& m_services;
    Start m_start;
    QThread* m_thread = nullptr;
};
