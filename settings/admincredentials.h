#pragma once

#include <QString>

// The administrator account that the gbak command lines and the database check
// use. The user name is a setting of the settings file (section
// "Administrateur"); the password never reaches that file, a log or the
// console: it lives in the system's credential store (Windows Credential
// Manager, the Secret Service elsewhere), or, when there is none, in memory for
// the run only.

inline constexpr char16_t DefaultAdminUserName[] = u"SYSDBA";
inline constexpr char16_t DefaultAdminPassword[] = u"vortexpin";

QString AdminUserName();
QString AdminPassword();

// True when the current password is kept by the system's credential store (or
// is the default one and the store could keep another); false when it will be
// forgotten when the program closes.
bool AdminPasswordIsStored();

// Reads both values once (the store is asked at most a few seconds). The
// readers above do it on first use; start-up calls it so that no operation waits.
void LoadAdminCredentials();

// Applies both values for the run at once, then keeps them: the password in the
// credential store, the user name in the settings file. Values equal to the
// defaults are removed from both places instead of being stored.
// Raises ESettingsWriteError when the settings file cannot be written.
void SetAdminCredentials(const QString& userName, const QString& password);

// Back to "SYSDBA" / "vortexpin", removing what was stored.
// Raises ESettingsWriteError when the settings file cannot be written.
void ResetAdminCredentials();

// Tests use their own entry of the credential store and start again from nothing.
void SetAdminCredentialsStoreForTesting(const QString& serviceName);
