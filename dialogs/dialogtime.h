#pragma once

#include <QtGlobal>

// The time the user spends reading and answering the program's messages and questions: an
// operation's recorded duration leaves it out. While one lives, such a window is open; windows
// opened from one another count once.
class DialogTime {
public:
    DialogTime();
    ~DialogTime();
    DialogTime(const DialogTime&) = delete;
    DialogTime& operator=(const DialogTime&) = delete;

    // Milliseconds spent so far with at least one such window open, since the program started.
    static qint64 totalMs();
};
