#pragma once

#include <QString>

#include <functional>
#include <optional>

class TIBDatabase;

// The state of a database file of this computer, as a backup leaves it: its size, its
// modification time and the SHA-256 of its bytes. Kept in the backup's record, it lets a later
// run tell that the database is still what that backup holds, and make no new backup.
//
// A state may only be kept when nobody but this backup can have changed the database since the
// backup read it: otherwise a change that the backup does not hold would later look like no
// change at all. Two facts, measured with Firebird 3, make that provable:
//   - an engine in ServerMode Super, in this process, holds the file for itself while it has it
//     open: another process's in-process engine is refused ("Database already opened with
//     engine instance, incompatible with current"). A server holding the file refuses ours the
//     same way, unless our attachment was routed through that server (the Loopback provider),
//     which is why the attachment's own protocol is checked;
//   - every attachment, of anyone, raises the attachment counter of the file's header page, on
//     the disk, when it begins.
// So the counter is read while the backup's attachment still holds the file; after our last
// detach, the same counter, size and modification time before and after reading the bytes prove
// that nobody attached in between.
namespace databasefingerprint {

struct Fingerprint {
    qint64 size = -1;
    // Nanoseconds since 1970-01-01 UTC (to the precision the file system gives).
    qint64 modifiedNs = 0;
    QString sha256; // lower-case hex

    bool operator==(const Fingerprint&) const = default;
};

// The size and modification time of a file; none when it cannot be read.
struct Stamp {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
};
std::optional<Stamp> stampOf(const QString& path);

// "2026-12-17T20:04:05.123456789Z" and back; none when the text is not one.
QString timeText(qint64 modifiedNs);
std::optional<qint64> timeOf(const QString& text);

// The attachment counter of a Firebird 3 database file's header page (ODS 12); none when the
// file is not one.
std::optional<quint64> attachmentCounter(const QString& path);

// While `connection`, an attachment of ours to the database file `path`, still holds it after
// the backup: the counter of the file's header page, when this process's engine holds the file
// for itself (ServerMode Super, the attachment not routed through a server). None otherwise, or
// when it cannot be told: no state is then kept.
std::optional<quint64> counterWhileHeldAlone(TIBDatabase& connection, const QString& path);

// After our last attachment to `path` is closed: its state, if nobody attached since the counter
// `heldCounter` was read and nothing moved while its bytes were read; none otherwise (why says
// why, for the log). `beforeReading` runs between the first look and the reading of the bytes
// (tests put another process's change there).
std::optional<Fingerprint> settled(const QString& path, quint64 heldCounter, QString* why = nullptr,
                                   const std::function<void()>& beforeReading = {});

// Whether the database file at `path` is still in the state `recorded`: same size and
// modification time, then the same SHA-256. False when it cannot be read.
bool stillIn(const QString& path, const Fingerprint& recorded);

} // namespace databasefingerprint
