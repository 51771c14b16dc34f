#pragma once

#include <QString>

// Why a backup or a restore failed, said in French for the causes a user can act on. The
// engine, the services and gbak speak English (or the system's language for the system's own
// errors); their words are read here once, so that the log and the journal say the same.
namespace failurereason {

enum class Operation { Backup, Restore };

enum class Cause {
    Unknown,
    DiskFull,
    FileInUse,
    NoRights,
    NotABackup,
    DamagedBackup,
    WrongPassword,
    ServerUnreachable,
    GbakMissing,
};

// The cause that the tool's own text names; Unknown when none is recognised.
Cause causeOf(const QString& engineText, Operation operation);

// The French sentence for a cause; empty for Unknown.
QString frenchText(Cause cause, Operation operation);

// The error lines of a tool's output, as one line: gbak's "gbak: ERROR:" prefixes and the
// services' leading dashes dropped, blanks collapsed. Empty when the output has none.
QString engineWords(const QString& output);

// The reason the log and the journal give: the French sentence when the cause is known,
// else the tool's own words, else fallback.
QString reasonFor(const QString& engineText, Operation operation, const QString& fallback = QString());

// Whether the gbak the operation was given to run cannot be started: no such program.
bool programMissing(const QString& program);

} // namespace failurereason
