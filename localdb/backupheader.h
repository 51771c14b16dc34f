#pragma once

#include <QString>

#include <optional>

// The header that gbak and the backup service write at the start of a backup file: a backup
// record, then attributes (one byte of kind, one byte of length for a text, the value), among
// them the format version and the name of the database the backup was made from.
namespace backupheader {

// The longest database name a backup can record: its length is kept in one byte. A longer
// name is cut silently and the backup cannot be restored.
inline constexpr int MaxRecordedNameBytes = 255;

struct BackupHeader {
    quint32 formatVersion = 0;
    QString databaseName; // as the tool was given it
};

// The header of the file at path; nothing when the file does not begin as a backup does.
std::optional<BackupHeader> readBackupHeader(const QString& path);

// Whether the file at path exists, is not empty and begins with a backup header.
inline bool isGbakBackupFile(const QString& path) {
    return readBackupHeader(path).has_value();
}

// Whether the engine can record name whole in a backup.
bool fitsInBackupHeader(const QString& name);

} // namespace backupheader
