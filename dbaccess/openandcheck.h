#pragma once

#include <QString>

#include <functional>

class QWidget;
class TIBDatabase;
class TIBTransaction;

// The credentials of the next attachment, one set for the whole run. Every
// caller passes them to OpenAndCheckDatabase, which may change them (defaults
// filled in, answers of the login window, "SYSDBA" after a plain success); the
// changes carry over to the next call. An empty password stands for the
// administrator password setting, filled in at the first opening.
extern QString ConnectionUser;
extern QString ConnectionPassword;
extern QString ConnectionRole;

// Attaches database to databaseName and proves that it is usable: a local file
// must exist and must not stay read-only, the attachment must succeed and
// tableName must be readable. On request (adminRights true on entry) finds out
// whether the connected user counts as administrator and writes the answer into
// adminRights; on failure adminRights keeps the caller's value. Every failure is
// explained in French through MessageDialog, owned by owner.
// On success the connection stays attached with transaction started; on failure
// it is detached. characterSet may be empty (none requested).
bool OpenAndCheckDatabase(TIBDatabase& database, const QString& databaseName, TIBTransaction& transaction,
                          const QString& characterSet, QString& user, QString& password, QString& role,
                          const QString& tableName, bool& adminRights, QWidget* owner);

// Empties the connection's parameter list and fills it with the credentials, the
// character set and the role; the last two only when they are not empty.
void ApplyConnectionParams(TIBDatabase& database, const QString& user, const QString& password,
                           const QString& role, const QString& characterSet);

// What the opening asks of its surroundings, replaceable by tests.
namespace openandcheck {

// Whether the Shift key is down as the opening starts (it asks for the login window first).
extern std::function<bool()> ShiftKeyDown;

// The folder where a client library beside the program is looked for.
extern std::function<QString()> ClientLibraryFolder;

// Whether the system's client library opens database files in-process (its engine is
// installed); asked only where the system provides the client (see platform).
extern std::function<bool()> ClientOpensFilesInProcess;

// Shows the login window; the same contract as ShowLoginDialog.
extern std::function<bool(const QString& databaseName, QString& userName, QString& password, QString& role,
                          QWidget* owner)>
    LoginDialogHandler;

} // namespace openandcheck
