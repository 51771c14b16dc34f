#pragma once

// After how many days without a backup the window warns: user_config.ini, section "Sauvegarde",
// key "AlerteApresJours". 30 when the key is absent or not a number; 0 or less turns the warning
// off.
inline constexpr int DefaultBackupWarningDays = 30;
int BackupWarningDays();
