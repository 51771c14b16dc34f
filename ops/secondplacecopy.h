#pragma once

#include "ops/secondplace.h"

#include <QString>
#include <QStringList>

#include <functional>

class StopRequest;

// The copy of a good backup (and its record) to the second place, proven as provencopy does,
// by a helper process that this program watches: a place that stops answering (a share gone, a
// disk pulled out) holds up that process, never the window, and ends in a French reason once
// nothing has moved for `silenceLimitMs`. The place keeps its own dated copies by its own rule.
// Whatever happens there, the backup at home stays as good as it was.
namespace secondplacecopy {

struct Result {
    bool copied = false;
    QString where;   // the copy, when made
    QString summary; // for the outcome line: "vérifiée sur le disque « SAUVEGARDES »", "non faite : …"
};

inline constexpr int DefaultSilenceLimitMs = 60 * 1000;

// verified: the backup was verified, so the place's keeping rule may remove older copies there.
// line: the lines for the log; progress(bytes copied, bytes in all).
Result copy(const QString& backupFile, const secondplace::Place& place, bool verified, StopRequest* stop,
            const std::function<void(const QString&)>& line,
            const std::function<void(qint64, qint64)>& progress = {},
            int silenceLimitMs = DefaultSilenceLimitMs);

// A copy in the second place brought back to this computer before a restore: a restore never
// reads from a disk or share that may go away under it. Proven like the copy out (its record's
// SHA-256), into folder under a hidden name that the caller removes once done.
struct Fetched {
    QString local;  // the copy here; empty when it could not be made
    QString reason; // why not, in French
};
Fetched copyBack(const QString& copy, const QString& folder, StopRequest* stop,
                 const std::function<void(qint64, qint64)>& progress = {},
                 int silenceLimitMs = DefaultSilenceLimitMs);

// The helper program, among the program's installed files; empty when missing.
QString helperProgram();

} // namespace secondplacecopy
