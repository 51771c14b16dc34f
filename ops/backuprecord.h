#pragma once

#include "ops/databasefingerprint.h"
#include "ops/filehash.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// The record beside a backup ("Famille.FBK.json" beside "Famille.FBK"): what the backup is
// (when and from which database it was made, how, its size and SHA-256) and what proves it can
// be restored (the last verification: when, its verdict, and what was compared). It lets a
// backup be told apart from a damaged one long after it was made. A backup without a record
// (an older one, one made by another tool) is still a backup: it was never verified. A record
// that cannot be read is never fatal: it counts as missing.
namespace backuprecord {

// The version of the record's own layout; a reader takes any version and the fields it knows.
inline constexpr int RecordVersion = 1;

using RowCounts = QMap<QString, qint64>;

struct TableRows {
    qint64 written = -1;  // in the database when the backup was made; -1: not counted
    qint64 restored = -1; // in the test restore; -1: not counted
};

struct Verification {
    QDateTime when;
    bool good = false;
    QString reason; // in French, when not good
    QMap<QString, TableRows> tables;
    bool online = false;     // the restored database was online
    bool headerRead = false; // the backup's header read back, of the format recorded

    // Each table's rows written (none: not counted) beside the rows the test restore found.
    void compare(const std::optional<RowCounts>& written, const RowCounts& restored);
};

struct Record {
    QDateTime made;
    QString database;
    QString way; // "services" or "gbak"; empty: not known
    qint64 size = -1;
    QString sha256; // lower-case hex
    quint32 formatVersion = 0;
    QString engineVersion; // empty: not known
    std::optional<RowCounts> rows;
    std::optional<Verification> verification;
    bool keep = false; // "Conserver": never removed by any rule
    // The database file as this backup left it, when nobody else can have changed it since the
    // backup read it (a database of this computer, through the in-process engine): a later run
    // finding it so has nothing to back up. None: not known, which counts as changed.
    std::optional<databasefingerprint::Fingerprint> databaseState;
};

// "17/12/2026 à 21:04", in local time: how a record's dates are shown.
QString shownDate(const QDateTime& when);

// "<backupFile>.json".
QString recordPath(const QString& backupFile);

// Writes the record beside backupFile in one step: the previous record stays whole until the
// new one replaces it. Empty on success, otherwise why, in French.
QString write(const QString& backupFile, const Record& record);
// The line for the log when a record could not be written (problem: why): the backup itself is
// not spoilt by it.
QString notWrittenLine(const QString& problem);

struct ReadResult {
    std::optional<Record> record; // none: missing or unreadable
    QString problem;              // in French, when a record is there but cannot be read
};
ReadResult read(const QString& backupFile);

// Copies backupFile's record to another backup's record (a dated copy of the backup); removes
// that one when backupFile has none. Empty on success, otherwise why.
QString copy(const QString& backupFile, const QString& otherBackupFile);

// Removes backupFile's record, if any. False when one is left.
bool remove(const QString& backupFile);

// The SHA-256 of a file, as the records hold it.
using filehash::sha256Meanwhile;
using filehash::sha256Of;

// What the record says of the backup as it is now.
enum class State {
    NeverVerified, // no record, or a record without verification
    Verified,      // verified good, and the bytes are those verified
    FoundBad,      // the last verification found it bad
    Modified,      // its size or SHA-256 is no longer the record's
};
struct Verdict {
    State state = State::NeverVerified;
    QString text; // "vérifiée le 17/12/2026 à 21:04", "jamais vérifiée"...
};

// The verdict for a backup whose size and SHA-256 are `size` and `sha256`.
Verdict verdictOf(const std::optional<Record>& record, qint64 size, const QString& sha256);
// The same, reading the record and the backup (hashed by `hash` only when the size matches).
Verdict verdictOf(const QString& backupFile, QString (*hash)(const QString&, QString*) = sha256Of);
// The same with the record already read.
Verdict verdictOf(const QString& backupFile, const std::optional<Record>& record,
                  QString (*hash)(const QString&, QString*) = sha256Of);

// Marks the backup as kept for good ("Conserver"), or no longer. A backup without a readable
// record gets one (its size and SHA-256 as they are now, never verified), so that a change of
// its bytes can be found later. Empty on success, otherwise why, in French.
QString setKeep(const QString& backupFile, bool keep);

} // namespace backuprecord
