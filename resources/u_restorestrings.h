#pragma once

#include <QString>

// The program's own French texts. "@ARG" marks where FormatArgs puts a value.
namespace u_restorestrings {

extern const QString rb_caption;
extern const QString rb_cannot_connect;
extern const QString rb_infos;

extern const QString rb_database_not_defined;
extern const QString rb_save_file_not_defined;
extern const QString rb_confirm_you_asked_database_saving;
extern const QString rb_cannot_save_directory_does_not_exists;

extern const QString rb_database_to_restore_must_be_in_you_home;
extern const QString rb_database_to_restore_must_not_exist;
extern const QString rb_keep_you_data;
extern const QString rb_confirm_you_asked_database_restoring;
extern const QString rb_restoring_with_gbak;
extern const QString rb_errors_while_restoring;
extern const QString rb_restore_ended;

extern const QString rb_execute_command;

// Refusals and warnings that keep a database or a backup from being lost.
extern const QString rb_cannot_save_into_the_database;
extern const QString rb_cannot_restore_onto_the_backup;
extern const QString rb_database_name_too_long;
extern const QString rb_restore_path_too_long;
extern const QString rb_cannot_create_file_in_save_directory;
extern const QString rb_backup_not_complete;
extern const QString rb_file_holds_backup_of_database;
extern const QString rb_file_is_not_a_backup;
extern const QString rb_restore_not_made;
extern const QString rb_set_aside_and_restore;
extern const QString rb_old_database_set_aside;
extern const QString rb_old_database_put_back;

// One calm restore: the question, the refusals before it, its end.
extern const QString rb_confirm_restore_setting_aside;
extern const QString rb_backup_file_missing;
extern const QString rb_backup_file_is_a_folder;
extern const QString rb_restore_already_running;
extern const QString rb_restore_cancelled;
extern const QString rb_restore_next_step;
extern const QString rb_restore_next_step_same_name;

// What a restore killed half-way left, found when the window shows the database again.
extern const QString rb_interrupted_restore_put_back_question;
extern const QString rb_interrupted_restore;
extern const QString rb_interrupted_restore_after_its_end;
extern const QString rb_interrupted_restore_kept_missing;
extern const QString rb_interrupted_restore_temporary_removed;

} // namespace u_restorestrings

// Log lines of the backup that are plain constants rather than texts of the table.
namespace backuplog {
inline constexpr const char* SavingWithGbak = "Sauvegarde par Gbak.";
inline constexpr const char* ErrorsWhileSaving = "Erreurs au cours de la sauvegarde.";
inline constexpr const char* SaveEnded = "Sauvegarde terminée.";
} // namespace backuplog
