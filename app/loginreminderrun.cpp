/*
 * Asks whether a reminder is due now and, if so, prints its title and lines, then shows them as a
 * notification.
 */
#include "app/loginreminderrun.h"

#include "app/commandline.h"
#include "app/desktopnotification.h"
#include "ops/loginreminder.h"

#include <QCoreApplication>
#include <QDateTime>

int runLoginReminder(const std::function<void(const QString&)>& print) {
    const std::optional<loginreminder::Reminder> reminder = loginreminder::due(QDateTime::currentDateTime());
    if (!reminder)
        return commandline::Success;
    print(reminder->title);
    for (const QString& line : reminder->lines)
        print(line);
    // The outcome is not used: the text is already printed, and the status is Success either way.
    desktopnotification::show({reminder->title, reminder->lines.join(QLatin1Char('\n'))}, print,
                              QCoreApplication::applicationFilePath());
    return commandline::Success;
}
