/*
 * Declares the dialogs' shared texts as extern constants, so that every user refers to one object
 * instead of a copy per file. A new text needs both its declaration here and its definition in the
 * source file.
 */
#pragma once

#include <QString>

// Texts shared by the dialogs: button captions, window captions, hints.
namespace unite_messages {

extern const QString gs_warning;
extern const QString gs_error;
extern const QString gs_error_caption;
extern const QString gs_information;
extern const QString gs_confirmation;

extern const QString gs_yes;
extern const QString gs_yestoall;
extern const QString gs_no;
extern const QString gs_notoall;
extern const QString gs_ok;
extern const QString gs_cancel;
extern const QString gs_ignore;
extern const QString gs_retry;

extern const QString gs_press_ctrl_c_to_copy_text;

extern const QString gs_please_wait;
extern const QString gs_cancel_stops_work_asap;

} // namespace unite_messages
