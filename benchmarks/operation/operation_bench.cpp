// Times what the user sees around a long backup or restore through the main window's own
// operations (the button, the confirmation answered Yes). Not a test.
//   operation_bench progress on|off backup  <database> <backup file>
//   operation_bench progress on|off restore <checked database, or ""> <new database> <backup file>
//       the whole operation with the panel's progress measure and clock, or without them;
//       prints "<seconds> <seconds of the panel's own work>"
//   operation_bench stop backup  <database> <backup file>
//   operation_bench stop restore <checked database, or ""> <new database> <backup file>
//       stops the operation once its bar has moved; prints the seconds from the stop (after
//       the confirmation) to the window usable again
//   operation_bench lateness backup <database> <backup file> [verify]
//       a timer that should fire every 16 ms notes how late it comes while the operation
//       runs (with "Vérifier la sauvegarde" checked when asked); prints "<worst ms> <median ms>
//       <ticks> <seconds> <99th percentile ms>", and on the error output the log's last line when
//       the worst came (the step that held the window)
//   operation_bench lateness bare <seconds>
//       the same timer in a bare Qt window that does nothing else, for as long: the yardstick
// The database name decides the way, as in the program: a file of this computer is backed up
// by the services, a host:path name by gbak; a restore uses the services only after a
// successful check of the first database, the server's service or gbak otherwise.
#include "dbaccess/openandcheck.h"
#include "dialogs/messagedialog.h"
#include "driver/ibdatabase.h"
#include "driver/standardinput.h"
#include "servicewindows/serviceprogresswindow.h"
#include "window/filenameedit.h"
#include "window/operationpanel.h"
#include "window/tfmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int FrameMs = 16;

// A timer that should fire every frame notes how late each tick comes.
class FrameTimer {
public:
    explicit FrameTimer(const QElapsedTimer& clock) : m_clock(clock) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_lastTick >= 0) {
                const double late = std::max(0.0, (now - m_lastTick) / 1e6 - FrameMs);
                m_lateness.push_back(late);
                if (onTick)
                    onTick(late);
            }
            m_lastTick = now;
        });
    }
    void start() { m_timer.start(FrameMs); }
    void stop() { m_timer.stop(); }
    // "<worst ms> <median ms> <ticks> <seconds> <99th percentile ms>"
    QString summary(qint64 elapsedNs) const {
        std::vector<double> sorted = m_lateness;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double share) {
            return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, size_t(share * sorted.size()))];
        };
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(sorted.empty() ? 0.0 : sorted.back(), 0, 'f', 1)
            .arg(at(0.5), 0, 'f', 1)
            .arg(sorted.size())
            .arg(elapsedNs / 1e9, 0, 'f', 3)
            .arg(at(0.99), 0, 'f', 1);
    }
    std::function<void(double)> onTick;

private:
    const QElapsedTimer& m_clock;
    QTimer m_timer;
    std::vector<double> m_lateness;
    qint64 m_lastTick = -1;
};

// The yardstick: the same timer in a window that does nothing else.
int bareLateness(QApplication& application, double seconds) {
    QWidget window;
    window.resize(650, 488);
    window.show();
    QElapsedTimer clock;
    FrameTimer frame(clock);
    clock.start();
    frame.start();
    QTimer::singleShot(int(seconds * 1000), &application, &QApplication::quit);
    application.exec();
    frame.stop();
    QTextStream(stdout) << frame.summary(clock.nsecsElapsed()) << '\n';
    return 0;
}

int usage() {
    QTextStream(stderr) << "usage: operation_bench progress on|off|stop|lateness backup <database> <backup>\n"
                           "       operation_bench progress on|off|stop|lateness restore <checked> <new> "
                           "<backup>\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    EnsureStandardInputIsNull();
    QStringList arguments = application.arguments().mid(1);
    const QString mode = arguments.value(0);
    if (mode == QLatin1String("lateness") && arguments.value(1) == QLatin1String("bare") &&
        arguments.size() == 3)
        return bareLateness(application, arguments[2].toDouble());
    const bool verify = mode == QLatin1String("lateness") && arguments.size() == 5 &&
                        arguments.value(1) == QLatin1String("backup") &&
                        arguments.value(4) == QLatin1String("verify");
    if (verify)
        arguments.removeLast();
    if (mode == QLatin1String("progress")) {
        OperationPanel::measuring = arguments.value(1) == QLatin1String("on");
        arguments.removeAt(1);
    }
    const bool backup = arguments.value(1) == QLatin1String("backup");
    if (!(backup && arguments.size() == 4) &&
        !(arguments.value(1) == QLatin1String("restore") && arguments.size() == 5))
        return usage();
    if (mode != QLatin1String("progress") && mode != QLatin1String("stop") &&
        mode != QLatin1String("lateness"))
        return usage();

    // Confirmations are answered Yes, warnings OK; any error message means the run failed.
    bool failed = false;
    MessageDialogHandler = [&failed](const QString& text, MessageKind kind, DialogButtons, QWidget*,
                                     TextStyle) {
        if (kind == MessageKind::Confirmation)
            return DialogResult::Yes;
        // The local database support asks before it restores: OK.
        if (kind == MessageKind::Warning)
            return DialogResult::OK;
        failed = true;
        QTextStream(stderr) << text << '\n';
        return DialogResult::Cancel;
    };
    openandcheck::LoginDialogHandler = [](const QString&, QString&, QString&, QString&, QWidget*) {
        return false;
    };

    TFMain window;
    window.edNomBase->setEditText(arguments[2]);
    window.show(); // checks the database of the field
    window.edNomBase->setEditText(backup ? arguments[2] : arguments[3]);
    window.edNomSauv->setFileName(backup ? arguments[3] : arguments[4]);
    window.cbVerifierSauvegarde->setChecked(verify); // the operation alone, unless asked

    QElapsedTimer clock;
    qint64 stoppedAt = -1;
    FrameTimer frame(clock);
    // The log's last line when the window was held longest, and at each tick later than a
    // frame: the steps that held it.
    double worst = -1;
    QString heldBy;
    QStringList held;
    frame.onTick = [&](double late) {
        const QString line = window.MemoInfos->toPlainText().section(QLatin1Char('\n'), -1);
        if (late > FrameMs)
            held << QStringLiteral("%1 ms at %2 s after: %3")
                        .arg(late, 0, 'f', 1)
                        .arg(clock.nsecsElapsed() / 1e9, 0, 'f', 3)
                        .arg(line.left(100));
        if (late <= worst)
            return;
        worst = late;
        heldBy = line;
    };
    // The local database support's own boxes, and the stop once the bar has moved.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->icon() == QMessageBox::Critical) {
                failed = true;
                QTextStream(stderr) << box->text() << '\n';
            }
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            (ok ? ok : box->buttons().first())->click();
            return;
        }
        const QProgressBar* bar = window.Operation->progressBar();
        if (mode != QLatin1String("stop") || stoppedAt >= 0 || bar->maximum() == 0 || bar->value() < 1)
            return;
        // The confirmation is answered at once: the clock starts with the raised request.
        QObject::connect(window.Operation->stopRequest(), &StopRequest::raisedNow,
                         [&] { stoppedAt = clock.nsecsElapsed(); });
        if (auto* progress = qobject_cast<ServiceProgressWindow*>(QApplication::activeModalWidget()))
            emit progress->stopAsked();
        else
            window.Operation->stopButton()->click();
    });
    poll.start(1);

    clock.start();
    OperationPanel::measureNs = 0;
    if (mode == QLatin1String("lateness"))
        frame.start();
    (backup ? window.btnSauve : window.btnRestore)->click();
    const qint64 endedAt = clock.nsecsElapsed();
    frame.stop();
    const QString log = window.MemoInfos->toPlainText();
    const QString last = log.section(QLatin1Char('\n'), -1);
    QTextStream out(stdout);
    if (mode == QLatin1String("stop")) {
        if (stoppedAt < 0 || last != QString::fromUtf8(operationpanel::StoppedByUser) || window.busy()) {
            QTextStream(stderr) << "not stopped:\n" << log << '\n';
            return 1;
        }
        out << QString::number((endedAt - stoppedAt) / 1e9, 'f', 3) << '\n';
    } else {
        const QString ended =
            backup ? QStringLiteral("Sauvegarde terminée.") : QStringLiteral("Restauration terminée.");
        if (failed || !log.contains(ended)) {
            QTextStream(stderr) << log << '\n';
            return 1;
        }
        if (mode == QLatin1String("progress")) {
            out << QString::number(endedAt / 1e9, 'f', 3) << ' '
                << QString::number(OperationPanel::measureNs / 1e9, 'f', 4) << '\n';
        } else {
            out << frame.summary(endedAt) << '\n';
            QTextStream(stderr) << "worst " << worst << " ms after the log line: " << heldBy << '\n';
            for (const QString& line : std::as_const(held))
                QTextStream(stderr) << "held " << line << '\n';
        }
    }
    window.hide();
    window.ibd_BASE->Close();
    return 0;
}
