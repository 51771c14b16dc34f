#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The borderless modal window that shows a service at work: a bold title above
// a one-line status text that each output line replaces, and, for an SQL
// script, a progress bar.
class ServiceProgressWindow : public QDialog {
    Q_OBJECT

public:
    ServiceProgressWindow(const QString& title, QWidget* owner, bool withProgressBar = false);

    QString title() const;
    QString status() const { return m_status; }
    void setStatus(const QString& text);
    void setProgress(int done, int total);

    // Shows the "Arrêter" button: it, like Escape, asks for the work to be stopped.
    void allowStop();

    // The work can no longer be stopped: "Arrêter" is disabled and Escape does nothing.
    void forbidStop();

    // While the window shows, the rest of its owner stays within reach (its own "Arrêter"
    // among others): whoever asks for this keeps the owner's other controls locked.
    void leaveOwnerReachable() { m_ownerReachable = true; }

    // Shows the window until finish(); answers its result.
    int run();

    // Ends the window with a result once its work is over; until then the
    // window cannot be closed (Escape does nothing).
    void finish(int result);

signals:
    void statusShown(const QString& text);
    // The user pressed "Arrêter" or Escape while the work runs.
    void stopAsked();

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showElidedStatus();

    QLabel* m_title;
    QLabel* m_statusLabel;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stopButton = nullptr;
    QVBoxLayout* m_frameLayout = nullptr;
    QString m_status;
    bool m_finished = false;
    bool m_stopForbidden = false;
    bool m_ownerReachable = false;
};
