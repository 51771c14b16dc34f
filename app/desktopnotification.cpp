/*
 * Starts a program that goes on after this run ends; a failed start only prints a line.
 */
#include "app/desktopnotification.h"

#include <QProcess>

namespace desktopnotification {

void openProgram(const QString& program, const std::function<void(const QString&)>& print) {
    if (!QProcess::startDetached(program, {}))
        print(QStringLiteral("Gardebase n'a pas pu être ouvert (%1).").arg(program));
}

} // namespace desktopnotification
