// The system tray's notification, the one Windows shows for a program without a window.
#include "app/desktopnotification.h"

#include "dialogs/loadnamedimage.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

namespace desktopnotification {

// The tray icon needs a QApplication, so a run that may notify gets one, and the others make do
// with the lighter QCoreApplication. show() checks which kind exists.
std::unique_ptr<QCoreApplication> commandLineApplication(int& argc, char** argv, bool mayNotify) {
    if (mayNotify)
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

Outcome show(const Notification& notification, const std::function<void(const QString&)>& print,
             const QString& program, int waitMs) {
    // The cast comes first so that the tray is not queried under a plain QCoreApplication. In that
    // case, or without a usable tray, a line is printed and the answer is NotShown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        !QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        print(
            QStringLiteral("Pas de notification : la zone de notification de Windows n'est pas disponible."));
        return Outcome::NotShown;
    }
    QSystemTrayIcon tray(ProgramIcon());
    tray.setToolTip(QStringLiteral("Gardebase"));
    tray.show();
    // This stands unless the click handler replaces it: when waitMs runs out, the timer only ends
    // the loop and the answer stays NoAnswer.
    Outcome outcome = Outcome::NoAnswer;
    QEventLoop loop;
    QObject::connect(&tray, &QSystemTrayIcon::messageClicked, &loop, [&] {
        outcome = Outcome::Clicked;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tray.showMessage(notification.title, notification.body, QSystemTrayIcon::Warning, waitMs);
    limit.start(waitMs);
    loop.exec();
    tray.hide();
    if (outcome == Outcome::Clicked)
        openProgram(program, print);
    return outcome;
}

} // namespace desktopnotification
