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
//   operation_bench lateness backup <database> <backup file>
//       a timer that should fire every 16 ms notes how late it comes while the operation
//       runs; prints "<worst ms> <median ms> <ticks>"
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

#include <algorithm>
#include <vector>

namespace {

constexpr int FrameMs = 16;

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
    window.cbVerifierSauvegarde->setChecked(false); // the operation alone

    QElapsedTimer clock;
    qint64 stoppedAt = -1;
    std::vector<double> lateness;
    qint64 lastTick = -1;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick >= 0)
            lateness.push_back(std::max(0.0, (now - lastTick) / 1e6 - FrameMs));
        lastTick = now;
    });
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
        frame.start(FrameMs);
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
            std::vector<double> sorted = lateness;
            std::sort(sorted.begin(), sorted.end());
            const double worst = sorted.empty() ? 0 : sorted.back();
            const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
            out << QString::number(worst, 'f', 1) << ' ' << QString::number(median, 'f', 1) << ' '
                << sorted.size() << '\n';
        }
    }
    window.hide();
    window.ibd_BASE->Close();
    return 0;
}
