/*
 * Ties a backup to the exact bytes of the database file it read, and later tells whether the file
 * still has them. counterWhileHeldAlone comes first, with the attachment open; once that is
 * closed, settled takes the counter it gave, hashes the file and returns a Fingerprint if counter,
 * size and time all agree. stillIn compares the file with that Fingerprint on a later run.
 * Whatever cannot be read or told gives no value or false, so doubt counts as a change.
 */
#include "ops/databasefingerprint.h"

#include "driver/fbclient.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "ops/filehash.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <firebird/Interface.h>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace databasefingerprint {

namespace {

// Where Firebird 3's header page (ODS 12) keeps what is read here.
constexpr qint64 HeaderBytes = 128;
constexpr int PageTypeOffset = 0;
constexpr char HeaderPageType = 1;
constexpr int OdsVersionOffset = 18;
constexpr quint16 OdsMajorMask = 0x7fff; // the high bit marks a Firebird (not InterBase) file
constexpr quint16 Ods12 = 12;
// The counter's two 32-bit halves are not adjacent: low at byte 52, high at byte 116. The last
// byte needed is 119, within the 128 read.
constexpr int AttachmentIdOffset = 52;
constexpr int AttachmentIdHighOffset = 116;

quint32 littleEndian32(const QByteArray& bytes, int offset) {
    quint32 value = 0;
    // From the highest byte down, so each shift makes room for the next: 01 02 00 00 gives 0x0201,
    // 513.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

// Only Super, in its two spellings, shares one engine's cache and holds the file for one
// process; Classic and SuperClassic let several processes write the same file.
bool engineHoldsFilesAlone() {
    Firebird::IFirebirdConf* config = fbclient::master()->getConfigManager()->getFirebirdConf();
    const char* value = config->asString(config->getKey("ServerMode"));
    const QString mode = QString::fromUtf8(value ? value : "").trimmed();
    config->release();
    // A null or blank setting passes as Super, Firebird 3's default mode.
    return mode.isEmpty() || mode.compare(QLatin1String("Super"), Qt::CaseInsensitive) == 0 ||
           mode.compare(QLatin1String("ThreadedDedicated"), Qt::CaseInsensitive) == 0;
}

// Whether the attachment is this process's own engine at work, not a server reached through
// the Loopback provider.
bool attachedInProcess(TIBDatabase& connection) {
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&connection);
    TIBSQL statement(&connection, &transaction);
    transaction.MakeActive();
    statement.setSQL(QStringLiteral("select mon$remote_protocol from mon$attachments "
                                    "where mon$attachment_id = current_connection"));
    statement.ExecQuery();
    // The protocol is null for an embedded attachment. No row at all counts as not in process.
    const bool inProcess = !statement.Eof() && statement.FieldIsNull(0);
    statement.Close();
    transaction.Commit();
    return inProcess;
}

} // namespace

std::optional<Stamp> stampOf(const QString& path) {
    const std::filesystem::path file = QFileInfo(path).filesystemFilePath();
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    // file_clock's epoch depends on the standard library; the system clock counts from 1970 UTC,
    // as Fingerprint does.
    const auto sinceEpoch = std::chrono::file_clock::to_sys(modified).time_since_epoch();
    return Stamp{qint64(size),
                 qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count())};
}

QString timeText(qint64 modifiedNs) {
    // Division truncates toward zero, so times before 1970 are rounded down by hand: -1 ns gives
    // second -1 and 999999999 ns, never a negative fraction.
    const qint64 seconds = modifiedNs >= 0 ? modifiedNs / 1000000000 : (modifiedNs - 999999999) / 1000000000;
    const qint64 nanoseconds = modifiedNs - seconds * 1000000000;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral(".%1Z").arg(nanoseconds, 9, 10, QLatin1Char('0'));
}

std::optional<qint64> timeOf(const QString& text) {
    // Exactly nine decimals, as timeText writes them, so the digits are nanoseconds as they stand:
    // ".000000005" gives 5.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})\\.(\\d{9})Z$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime seconds = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!seconds.isValid())
        return std::nullopt;
    seconds.setTimeSpec(Qt::UTC);
    return seconds.toSecsSinceEpoch() * 1000000000 + match.captured(2).toLongLong();
}

std::optional<quint64> attachmentCounter(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(HeaderBytes);
    if (header.size() < HeaderBytes || header.at(PageTypeOffset) != HeaderPageType)
        return std::nullopt;
    const quint16 ods =
        quint16(quint8(header.at(OdsVersionOffset)) | (quint8(header.at(OdsVersionOffset + 1)) << 8));
    // Without the mask the Firebird bit would spoil the comparison: 0x800C & 0x7fff is 12.
    if ((ods & OdsMajorMask) != Ods12)
        return std::nullopt;
    return (quint64(littleEndian32(header, AttachmentIdHighOffset)) << 32) |
           littleEndian32(header, AttachmentIdOffset);
}

std::optional<quint64> counterWhileHeldAlone(TIBDatabase& connection, const QString& path) {
    // An engine error leaves the question open, which is answered as not held alone.
    try {
        if (!engineHoldsFilesAlone() || !attachedInProcess(connection))
            return std::nullopt;
    } catch (const EIBError&) {
        return std::nullopt;
    }
    return attachmentCounter(path);
}

std::optional<Fingerprint> settled(const QString& path, quint64 heldCounter, QString* why,
                                   const std::function<void()>& beforeReading) {
    const auto notKept = [why](const QString& reason) -> std::optional<Fingerprint> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The reference for the whole check: taken before the bytes are read and compared again after
    // them.
    const std::optional<Stamp> before = stampOf(path);
    if (!before)
        return notKept(QStringLiteral("la base ne peut pas être lue"));
    if (beforeReading)
        beforeReading();
    QString problem;
    const QString sha256 = filehash::sha256Meanwhile(path, &problem);
    if (sha256.isEmpty())
        return notKept(problem);
    // Read after the bytes: an attachment of anyone since ours closed, before or while they were
    // read, has raised it.
    if (attachmentCounter(path) != heldCounter)
        return notKept(QStringLiteral("la base a été ouverte depuis la sauvegarde"));
    // A file that has vanished meanwhile gives no stamp, which differs from before as well.
    if (stampOf(path) != before)
        return notKept(QStringLiteral("la base a changé pendant sa lecture"));
    return Fingerprint{before->size, before->modifiedNs, sha256};
}

bool stillIn(const QString& path, const Fingerprint& recorded) {
    // The stamp costs almost nothing, so a changed size or time answers without hashing the whole
    // file.
    const std::optional<Stamp> now = stampOf(path);
    if (!now || now->size != recorded.size || now->modifiedNs != recorded.modifiedNs)
        return false;
    const QString sha256 = filehash::sha256Meanwhile(path);
    // A file that moved while it was read is being changed.
    return !sha256.isEmpty() && sha256 == recorded.sha256.toLower() && stampOf(path) == now;
}

} // namespace databasefingerprint
