#pragma once

#include <QString>

// Why a backup or a restore failed, said in French for the causes a user can act on. The
// engine, the services and gbak speak English (or the system's language for the system's own
// errors); their words are read here once, so that the window, the command line, the log and
// the journal say the same.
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
    DatabaseMissing,
    NotADatabase,
    ReadOnlyDisk,
    MalformedText,
    ToolStopped,
    NameTooLong,
};

// The cause that the tool's own text names, or that one of the sentences below already says;
// Unknown when none is recognised.
Cause causeOf(const QString& engineText, Operation operation);

// The French sentence for a cause, starting with a small letter; empty for Unknown.
QString frenchText(Cause cause, Operation operation);

// The error lines of a tool's output, as one line: gbak's "gbak: ERROR:" prefixes and the
// services' leading dashes dropped, blanks collapsed. Empty when the output has none.
QString engineWords(const QString& output);

// The reason the log and the journal give: the French sentence when the cause is known,
// else the tool's own words, else fallback.
QString reasonFor(const QString& engineText, Operation operation, const QString& fallback = QString());

// What a message window says of an error of the engine, the services or gbak: the French
// sentence when the cause is known, with the engine's own words below it as a detail; the text
// as it is otherwise. Never an advice to use one of gbak's switches.
QString shownText(const QString& engineText, Operation operation);

// What a front end saw of an operation that failed.
struct Evidence {
    // The first error the operation reported: a refusal, a message window, an exception.
    QString firstError;
    // The last lines the tools wrote (gbak's output, the service's lines), one per line.
    QString output;
    // Why the verification's test restore of the new backup failed; empty when it did not.
    QString verificationProblem;
    // The gbak the operation ran (FindGbak's answer), empty when it ran none: a gbak that
    // cannot be found explains a failure.
    QString gbak;
};

// The one reason of a failure, the same on every front end: the verification's finding first
// (its restore's words are not the backup's), then the first error reported, then the tools'
// lines; in French when the cause is known, else in the tool's own words, else the last line
// written.
QString reasonOf(Operation operation, const Evidence& evidence);

// Why no file can be made in the backup's folder, which exists: a name too long for the file
// system, a disk or a folder that cannot be written, else that no file can be created there.
QString backupPlaceRefusal(const QString& backupFile, const QString& folder);

// The line RunCommand logs for a tool that did not end by itself (killed, crashed).
QString toolStoppedLine(const QString& program);

// Whether the gbak the operation was given to run cannot be started: no such program.
bool programMissing(const QString& program);

} // namespace failurereason
