#pragma once

#include <QString>

#include <functional>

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

// What the credential store answered to a write: stored, or why not (French).
using AdminPasswordStored = std::function<void(bool stored, const QString& problem)>;

// Applies both values for the run at once, keeps the user name in the settings
// file and hands the password to the credential store. done is called once, when
// the store has answered, with no time limit: the store may first ask the user
// something (a new keyring's password). It may be called before this returns.
// The password stays in use for the run whatever the store answers.
// Values equal to the defaults are removed instead of being stored.
// Raises ESettingsWriteError when the settings file cannot be written (the
// password has then been handed to the store all the same).
void ApplyAdminCredentials(const QString& userName, const QString& password, const AdminPasswordStored& done);

// The same, waiting at most a few seconds for the store.
void SetAdminCredentials(const QString& userName, const QString& password);

// Back to "SYSDBA" / "vortexpin", removing what was stored.
// Raises ESettingsWriteError when the settings file cannot be written.
void ResetAdminCredentials();

// Tests use their own entry of the credential store and start again from nothing.
void SetAdminCredentialsStoreForTesting(const QString& serviceName);

// Writes the password (removes it for the default one) and calls done once with
// the store's answer.
using AdminPasswordWriter = std::function<void(const QString& password, const AdminPasswordStored& done)>;
// Tests put a store of their own (a failing or a slow one); an empty writer puts
// back the system's.
void SetAdminPasswordWriterForTesting(const AdminPasswordWriter& writer);
