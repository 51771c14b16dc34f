/*
 * Runs blocking service work in a worker thread and reports it by signals, emitted from that
 * thread. Both constructors reduce to one Work function; the service form holds its connection by
 * reference, so the connection must outlive the runner.
 */
#include "localdb/servicerunner.h"

#include "driver/iberror.h"
#include "driver/ibservices.h"

#include <QThread>

ServiceRunner::ServiceRunner(TIBServices& services, Start start, QObject* parent)
    : ServiceRunner(
          [&services, start = std::move(start)](const std::function<void(const QString&)>& emitLine) {
              start(services);
              QString line;
              while (services.nextLine(line))
                  emitLine(line);
          },
          parent) {}

ServiceRunner::ServiceRunner(Work work, QObject* parent) : QObject(parent), m_work(std::move(work)) {}

ServiceRunner::~ServiceRunner() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ServiceRunner::run() {
    // The thread pointer is never reset, so a runner works once and later calls do nothing.
    if (m_thread)
        return;
    m_thread = QThread::create([this] { work(); });
    m_thread->start();
}

bool ServiceRunner::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void ServiceRunner::work() {
    QString errorText;
    try {
        m_work([this](const QString& line) { emit lineReceived(line); });
    } catch (const EIBError& error) {
        errorText = error.Message();
    } catch (const std::exception& error) {
        errorText = QString::fromLocal8Bit(error.what());
    }
    // Emitted while the thread still runs: isRunning() may still be true when a receiver handles
    // it.
    emit finished(errorText);
}
