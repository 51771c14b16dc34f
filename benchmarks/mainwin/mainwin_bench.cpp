// Times one backup or one restore through the main window's own operations, as a user starts
// them (the button, the confirmation answered Yes), and prints the seconds on standard output.
//   mainwin_bench [--verify] backup  <database> <backup file>
//   mainwin_bench restore <database to check first, or ""> <new database> <backup file>
// A backup runs with the box "Vérifier la sauvegarde" cleared, the tool's own work, unless
// --verify is given.
// The database name decides the way, as in the program: a file of this computer is backed up
// by the services, a host:path name by gbak; a restore uses the services only after a
// successful check of the first database, gbak otherwise.
// Two figures: the whole operation, and the operation without the half second the services'
// progress window deliberately stays up (the same as the first for gbak); then the way, and the
// processor time this process used meanwhile (on Linux, all its threads: the in-process
// engine's work included, a child's not), which the machine's load moves far less.
#include "dbaccess/openandcheck.h"
#include "dialogs/messagedialog.h"
#include "driver/ibdatabase.h"
#include "driver/icusearch.h"
#include "driver/standardinput.h"
#include "localdb/tiblocaldbsupport.h"
#include "servicewindows/serviceprogresswindow.h"
#include "servicewindows/servicewindows.h"
#include "window/filenameedit.h"
#include "window/tfmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <ctime>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    EnsureStandardInputIsNull();
    // As the program's own start does.
    ShortenEngineIcuSearch();
    QStringList arguments = application.arguments();
    const bool verify = arguments.value(1) == QLatin1String("--verify");
    if (verify)
        arguments.removeAt(1);
    const bool backup = arguments.value(1) == QLatin1String("backup");
    if (!(backup && arguments.size() == 4) &&
        !(arguments.value(1) == QLatin1String("restore") && arguments.size() == 5)) {
        QTextStream(stderr) << "usage: mainwin_bench [--verify] backup <database> <backup> | "
                               "restore <checked database> <new database> <backup>\n";
        return 2;
    }

    // The confirmation is answered Yes; any other message means the run failed.
    bool failed = false;
    // The local database support's warning before it restores (OK, Cancel) is answered OK.
    MessageDialogHandler = [&failed](const QString& text, MessageKind kind, DialogButtons choices, QWidget*,
                                     TextStyle) {
        if (kind == MessageKind::Confirmation)
            return DialogResult::Yes;
        if (kind == MessageKind::Warning && choices == buttons({OK, Cancel}))
            return DialogResult::OK;
        failed = true;
        QTextStream(stderr) << text << '\n';
        return DialogResult::Cancel;
    };
    openandcheck::LoginDialogHandler = [](const QString&, QString&, QString&, QString&, QWidget*) {
        return false;
    };
    // The local database support's own confirmation (OK) and error boxes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&failed] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->icon() == QMessageBox::Critical) {
            failed = true;
            QTextStream(stderr) << box->text() << '\n';
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        (ok ? ok : box->buttons().first())->click();
    });
    poll.start(20);

    TFMain window;
    bool progressWindow = false;
    QObject::connect(window.serviceWindows(), &ServiceWindows::progressWindowOpened,
                     [&progressWindow](ServiceProgressWindow*) { progressWindow = true; });
    window.edNomBase->setEditText(arguments[2]);
    window.show(); // checks the database of the field
    window.edNomBase->setEditText(backup ? arguments[2] : arguments[3]);
    window.edNomSauv->setFileName(backup ? arguments[3] : arguments[4]);
    window.cbVerifierSauvegarde->setChecked(verify);

    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuAtStart = std::clock();
    (backup ? window.btnSauve : window.btnRestore)->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpuSeconds = double(std::clock() - cpuAtStart) / CLOCKS_PER_SEC;

    // The verified backup says so after its last line.
    QStringList log = window.MemoInfos->toPlainText().split(QLatin1Char('\n'));
    // The outcome line (sizes, duration) closes every successful operation.
    if (!log.isEmpty() && log.last().startsWith(QStringLiteral("✔")))
        log.removeLast();
    // A restore then says which name to give Lignorama.
    if (!backup && !log.isEmpty() &&
        log.last().startsWith(QStringLiteral("Vous pouvez maintenant la choisir")))
        log.removeLast();
    const QString ended =
        backup ? QStringLiteral("Sauvegarde terminée.") : QStringLiteral("Restauration terminée.");
    const QStringList expectedEnd =
        verify ? QStringList{ended, QStringLiteral("Sauvegarde vérifiée.")} : QStringList{ended};
    if (failed || log.mid(log.size() - expectedEnd.size()) != expectedEnd) {
        QTextStream(stderr) << window.MemoInfos->toPlainText() << '\n';
        return 1;
    }
    const double hold = progressWindow ? TIBLocalDBSupport::CloseDelayMs / 1000.0 : 0.0;
    QTextStream(stdout) << QString::number(seconds, 'f', 3) << ' ' << QString::number(seconds - hold, 'f', 3)
                        << ' ' << (progressWindow ? "services" : "gbak") << ' '
                        << QString::number(cpuSeconds, 'f', 3) << '\n';
    window.hide();
    window.ibd_BASE->Close();
    return 0;
}
