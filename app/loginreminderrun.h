#pragma once

#include <functional>

class QString;

// The check at login (--rappel): when something needs telling (see loginreminder::due), it is
// printed and shown as a notification; otherwise nothing at all is printed. Answers the exit
// status: always a success, since a failing check must not put a message on every login.
int runLoginReminder(const std::function<void(const QString&)>& print);
