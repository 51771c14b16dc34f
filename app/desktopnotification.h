#pragma once

#include <QString>

#include <functional>
#include <memory>

class QCoreApplication;

// A notification on the user's desktop, for the runs that nobody watches (the automatic backup,
// the check at login): under Linux through the desktop's notification service on the session
// bus, under Windows through the system tray. Clicking it opens Gardebase.
namespace desktopnotification {

struct Notification {
    QString title;
    QString body; // one or two short lines
};

enum class Outcome {
    NotShown, // no notification service: a French line said why
    Clicked,  // the program was started
    Closed,   // the user (or the service) closed it
    NoAnswer, // still shown when the wait was over
};

// How long a run waits, at most, for the user to click its notification: the run ends then.
inline constexpr int DefaultWaitMs = 10 * 60 * 1000;

// The application object of a run from the command line. Under Windows the system tray needs a
// graphical one, made when the run may notify; elsewhere no run from the command line ever
// needs a display.
std::unique_ptr<QCoreApplication> commandLineApplication(int& argc, char** argv, bool mayNotify);

// Shows notification, then waits (waitMs at most) until it is clicked or closed. A click starts
// `program` (the program's own file, without any argument: its window) apart from this run.
// When nothing can be shown, a line of `print` says why, in French: the run goes on as before.
Outcome show(const Notification& notification, const std::function<void(const QString&)>& print,
             const QString& program, int waitMs = DefaultWaitMs);

// Starts program, without arguments, apart from this run; a French line of print when it cannot.
void openProgram(const QString& program, const std::function<void(const QString&)>& print);

} // namespace desktopnotification
