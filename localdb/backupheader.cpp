/*
 * Recognises a backup by its first bytes and extracts its format version and recorded database
 * name. The fixed 7-byte opening is checked first, then the attributes after it are walked by
 * their length bytes. A file that cannot be opened gives the same empty result as one that is not
 * a backup.
 */
#include "localdb/backupheader.h"

#include <QFile>

namespace backupheader {

namespace {

constexpr char backupRecord = 0;
constexpr quint8 endOfAttributes = 0;
constexpr quint8 formatAttribute = 2;
constexpr quint8 databaseAttribute = 7;
constexpr quint32 highestFormatVersion = 255;
// The header is a few dozen bytes; the attributes it may hold are bounded by their lengths.
constexpr qint64 headerReadLimit = 4096;

// Starts from the last byte, so the first ends in the lowest bits: 0A 00 00 00 gives 10.
quint32 littleEndian(const QByteArray& bytes) {
    quint32 value = 0;
    for (qsizetype i = bytes.size(); i-- > 0;)
        value = value << 8 | quint8(bytes[i]);
    return value;
}

} // namespace

std::optional<BackupHeader> readBackupHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(headerReadLimit);
    // The first attribute is always the format version, four bytes long.
    if (head.size() < 7 || head[0] != backupRecord || quint8(head[1]) != formatAttribute || head[2] != 4)
        return std::nullopt;
    BackupHeader header;
    header.formatVersion = littleEndian(head.mid(3, 4));
    if (header.formatVersion < 1 || header.formatVersion > highestFormatVersion)
        return std::nullopt;
    qsizetype at = 7;
    while (at + 1 < head.size() && quint8(head[at]) != endOfAttributes) {
        const quint8 kind = quint8(head[at]);
        const qsizetype length = quint8(head[at + 1]);
        // An attribute running past the bytes read ends the walk, so a valid result may have an
        // empty databaseName.
        if (at + 2 + length > head.size())
            break;
        if (kind == databaseAttribute)
            header.databaseName = QString::fromUtf8(head.mid(at + 2, length));
        at += 2 + length;
    }
    return header;
}

// Counts UTF-8 bytes, not characters: 128 times "é" makes 256 and does not fit.
bool fitsInBackupHeader(const QString& name) {
    return name.toUtf8().size() <= MaxRecordedNameBytes;
}

} // namespace backupheader
