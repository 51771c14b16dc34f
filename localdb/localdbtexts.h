#pragma once

// The texts of the local database support component. They come with the
// database driver and stay in English, as the driver's own windows do.
namespace localdbtexts {

inline constexpr const char* NoEmbeddedServer = "Firebird Embedded Server is required but is not installed";
inline constexpr const char* NoDBArchive = "Unable to create database - no empty DB archive specified";
inline constexpr const char* EmptyDBArchiveMissing =
    "Unable to create database - empty DB archive file (%s) not found";
inline constexpr const char* CreateFailed = "Unable to Create Personal Database";
inline constexpr const char* LocalDatabaseDisabled = "Local Database Access Disabled";
inline constexpr const char* UnattachedDatabase = "Cannot connect using an unattached database";
inline constexpr const char* ReplaceDatabase = "This action will replace the current database with the "
                                               "backup. All data in the current database will be lost!";
inline constexpr const char* SavingDatabase = "Saving Database";
inline constexpr const char* CreatingNewDatabase = "Creating New Database";
// Why a backup the user stopped was not put in place (never shown as an error).
inline constexpr const char* BackupStopped = "Sauvegarde arrêtée par l'utilisateur.";
// The one text of the component in French: the backup file dialog of a restore lists the
// backups the way the program's own dialog does, whatever case their extension has.
inline constexpr const char* BackupFilter =
    "Sauvegardes Firebird/Interbase (*.fbk *.FBK *.gbk *.GBK);;Tous les fichiers (*)";

} // namespace localdbtexts
