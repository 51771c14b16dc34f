#pragma once

#include "ops/outcomeline.h"

#include "localdb/stoprequest.h"
#include "ops/progressmeasure.h"
#include "servicewindows/serviceprogresswindow.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// Below the log while a backup or a restore runs: how far it has come (tables copied out of
// the tables of the database; where those are not known, bytes of the backup written or read
// out of its expected size; a busy bar when neither is known), the time spent, and "Arrêter"
// (or Escape) to stop it after a confirmation. The window's lock leaves it alone.
class OperationPanel : public QWidget {
    Q_OBJECT

public:
    explicit OperationPanel(QWidget* parent);

    QProgressBar* progressBar() const { return m_bar; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    // The outcome of the last operation that succeeded; hidden otherwise.
    QLabel* outcomeLabel() const { return m_outcome; }
    QPushButton* stopButton() const { return m_stopButton; }

    // A new operation: a fresh stop request, the clock from zero, a busy bar.
    void begin();
    // The operation is over; on success the bar shows its end.
    void finish(bool succeeded);
    // Shows the line that says what a successful operation made, and has screen readers read it
    // (a failure is read out from its message window).
    void announceSuccess(const QString& outcomeLine);

    // The request that the running operation watches; none outside an operation.
    StopRequest* stopRequest() const { return m_stop; }
    bool stopped() const;
    // Milliseconds since begin().
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // The number of tables the running backup copies, counted in the database beforehand.
    void expectTables(int tables) { m_measure.setKnownTotal(tables); }
    // The new backup is restored as a test: a phase of its own, whose measure is the tables
    // restored out of `tables` (0: not known), in the words of the verification.
    void beginVerification(int tables);
    // One verbose line of the running operation.
    void takeLine(const QString& line);
    // Bytes of the backup read or written so far, out of expected (0: not known).
    void takeBytes(qint64 done, qint64 expected);
    // A backup being written beside backupFile under a temporary name: its size is read on the
    // panel's clock, against expected (0: not known).
    void followWrittenBackup(const QString& backupFile, qint64 expected);
    // The progress window of a service: its lines and its "Arrêter" come here too.
    void follow(ServiceProgressWindow* window);

    // For the speed check only: with measuring off the panel follows neither lines, bytes nor
    // clock; with it on, the time its following takes adds up in measureNs.
    static inline bool measuring = true;
    static inline qint64 measureNs = 0;

public slots:
    // Asks for confirmation, then raises the stop request.
    void askStop();

private:
    void tick();
    void showElapsed();
    void showProgress();

    QProgressBar* m_bar;
    QLabel* m_outcome;
    QLabel* m_elapsed;
    QPushButton* m_stopButton;
    QPointer<StopRequest> m_stop;
    QPointer<ServiceProgressWindow> m_serviceWindow;
    ProgressMeasure m_measure;
    qint64 m_bytes = 0;
    qint64 m_expectedBytes = 0;
    QString m_writtenBackup;
    QString m_tablesFormat;
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_running = false;
    bool m_asking = false;
};

// What a new backup of database into backupFile is expected to weigh: the previous backup's
// size, else the size of a database file on this computer (a backup holds no index and no
// free page: it comes out smaller); 0 when neither is known.
qint64 expectedBackupBytes(const QString& backupFile, const QString& database);

namespace operationpanel {
inline constexpr const char* StoppedByUser = outcomeline::StoppedByUser;
// What the services' window says while the new backup is restored as a test.
inline constexpr const char* VerificationStatus = "Vérification : restauration à l'essai…";
// The bar's steps when it follows bytes: a tenth of a percent each.
inline constexpr int ByteSteps = 1000;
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
