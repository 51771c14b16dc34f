#pragma once

#include <QString>

// Connection texts shared by the database-access module. "@ARG" marks where
// FormatArgs puts a value; "\r\n" is a line break of the message window.
namespace u_common_resources {

extern const QString rs_confirm_using_readonly_database;
extern const QString rs_confirm_readonly_supress;
extern const QString rs_error_cannot_connect_to_database;
extern const QString rs_error_cannot_start_software_with_a_readonly_database;
extern const QString rs_error_database_file_doesnt_exist;
extern const QString rs_error_database_too_old_or_corrupted;
extern const QString rs_error_verify_that_database_alias_is_defined_in_alias_conf_file;
extern const QString rs_error_verify_that_its_file_exists;
extern const QString rs_error_verify_that_your_connected_to_network_server_address_alias_password;
extern const QString rs_error_you_are_identified_on_server_but_you_have_no_right_on_database;
// Ends with a blank: the driver's own text follows on the next line.
extern const QString rs_firebird_message;

} // namespace u_common_resources
