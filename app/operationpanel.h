#pragma once

#include "ops/localdb/serviceprogresswindow.h"
#include "ops/localdb/stoprequest.h"
#include "ops/progressmeasure.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// Below the log while a backup or a restore runs: how far it has come (tables copied out of
// the tables of the database, or a busy bar while their number is not known), the time spent,
// and "Arrêter" (or Escape) to stop it after a confirmation. The window's lock leaves it alone.
class OperationPanel : public QWidget {
    Q_OBJECT

public:
    explicit OperationPanel(QWidget* parent);

    QProgressBar* progressBar() const { return m_bar; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QPushButton* stopButton() const { return m_stopButton; }

    // A new operation: a fresh stop request, the clock from zero, a busy bar.
    void begin();
    // The operation is over; on success the bar shows its end.
    void finish(bool succeeded);

    // The request that the running operation watches; none outside an operation.
    StopRequest* stopRequest() const { return m_stop; }
    bool stopped() const;
    // Milliseconds since begin().
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // One verbose line of the running operation.
    void takeLine(const QString& line);
    // The progress window of a service: its lines and its "Arrêter" come here too.
    void follow(ServiceProgressWindow* window);

public slots:
    // Asks for confirmation, then raises the stop request.
    void askStop();

private:
    void showElapsed();
    void showProgress();

    QProgressBar* m_bar;
    QLabel* m_elapsed;
    QPushButton* m_stopButton;
    QPointer<StopRequest> m_stop;
    ProgressMeasure m_measure;
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_running = false;
    bool m_asking = false;
};

// mm:ss (or h:mm:ss from one hour on).
QString elapsedText(qint64 milliseconds);

namespace operationpanel {
inline constexpr const char* StoppedByUser = "Opération arrêtée par l'utilisateur.";
} // namespace operationpanel

// Ends the panel's operation however the operation's code is left; a success says so.
struct OperationEnd {
    OperationPanel& panel;
    bool succeeded = false;
    std::function<void(bool succeeded)> after = {};
    ~OperationEnd() {
        panel.finish(succeeded);
        if (after)
            after(succeeded);
    }
};
