#include "dbaccess/openandcheck.h"

#include "dbaccess/connectionmessages.h"
#include "dbaccess/identfb.h"
#include "driver/fbclient.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "platform/fileattributes.h"
#include "platform/pathstyle.h"
#include "platform/programnames.h"
#include "platform/systemfolders.h"
#include "settings/admincredentials.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>

#include <memory>

QString ConnectionUser = QStringLiteral("SYSDBA");
QString ConnectionPassword;
QString ConnectionRole;

namespace openandcheck {

std::function<bool()> ShiftKeyDown = [] {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
};

std::function<QString()> ClientLibraryFolder = [] { return platform::programFolder(); };

std::function<bool()> ClientOpensFilesInProcess = [] {
    try {
        return fbclient::opensFilesInProcess();
    } catch (const EIBError&) {
        // No client library to load: the server way reports why nothing opens.
        return false;
    }
};

std::function<bool(const QString&, QString&, QString&, QString&, QWidget*)> LoginDialogHandler =
    ShowLoginDialog;

} // namespace openandcheck

namespace {

const QString administratorUser = QStringLiteral("SYSDBA");

// The busy pointer over the whole screen while the opening works. It gives back the pointer it
// found: an operation that opens the database keeps its own busy pointer until it ends. The
// windows that ask or tell something show the normal pointer by themselves.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

bool clientLibraryBesideProgram() {
    const QDir folder(openandcheck::ClientLibraryFolder());
    for (const QString& name : platform::clientLibrariesBesideProgram())
        if (QFileInfo(folder.filePath(name)).isFile())
            return true;
    return false;
}

// The direct way opens the file in-process with the program's own client: the one shipped
// beside the program, or, where the system provides it, the system's client with its engine.
bool clientOpensLocalFilesInProcess() {
    if (clientLibraryBesideProgram())
        return true;
    return platform::systemClientMayOpenLocalFiles() && openandcheck::ClientOpensFilesInProcess();
}

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Ends the transaction and detaches, even when the first of the two fails.
void detach(TIBDatabase& database, TIBTransaction& transaction) {
    try {
        if (transaction.InTransaction())
            transaction.Rollback();
    } catch (const EIBError&) {
        // Detaching below discards the transaction's work all the same.
    }
    if (database.Connected())
        database.Close();
}

// One call of OpenAndCheckDatabase: its parameters and the state its steps share.
class OpeningCall {
public:
    OpeningCall(TIBDatabase& database, const QString& databaseName, TIBTransaction& transaction,
                const QString& characterSet, QString& user, QString& password, QString& role,
                const QString& tableName, bool adminRightsAsked, QWidget* owner)
        : m_database(database), m_databaseName(databaseName), m_transaction(transaction),
          m_characterSet(characterSet), m_user(user), m_password(password), m_role(role),
          m_tableName(tableName), m_adminRightsAsked(adminRightsAsked), m_owner(owner),
          m_form(platform::databaseNameForm(databaseName, platform::nativePathStyle())) {}

    // Result and, on success, the administrator test's answer.
    bool run(bool& adminRights);

private:
    bool checkLocalFile();
    bool openDirectly();
    void openThroughServer();
    void applyConnectionParams() {
        ApplyConnectionParams(m_database, m_user, m_password, m_role, m_characterSet);
    }
    bool checkDatabaseStructure(QString& error);
    bool tryConnect();
    bool promptLogin();
    bool checkAdminRights();
    bool fail(const ConnectionMessage& message) {
        ShowConnectionMessage(message, m_owner);
        return false;
    }

    TIBDatabase& m_database;
    const QString m_databaseName;
    TIBTransaction& m_transaction;
    const QString m_characterSet;
    QString& m_user;
    QString& m_password;
    QString& m_role;
    const QString m_tableName;
    const bool m_adminRightsAsked;
    QWidget* const m_owner;
    const platform::DatabaseNameForm m_form;

    bool m_shiftHeld = false;
    QString m_lastError;
    // Lives from a successful structure check to the end of the rights test.
    std::unique_ptr<TIBSQL> m_checkStatement;
};

bool OpeningCall::run(bool& adminRights) {
    m_shiftHeld = openandcheck::ShiftKeyDown();
    if (m_transaction.InTransaction())
        m_transaction.Rollback();
    if (m_database.Connected())
        m_database.Close();

    if (m_form == platform::DatabaseNameForm::LocalPath && !checkLocalFile())
        return false;

    try {
        m_database.setDatabaseName(m_databaseName);
        if (m_user.isEmpty())
            m_user = administratorUser;
        if (m_password.isEmpty())
            m_password = AdminPassword();
        applyConnectionParams();

        const bool serverNeedsNoHelp = m_form == platform::DatabaseNameForm::LocalPath ||
                                       m_form == platform::DatabaseNameForm::ServerAlias;
        if (serverNeedsNoHelp && clientOpensLocalFilesInProcess()) {
            if (!openDirectly())
                return false;
        } else {
            openThroughServer();
        }

        if (!m_database.Connected()) {
            if (ReadDefaultDatabaseName() != QStringLiteral("Lignorama.fdb"))
                ShowConnectionMessage(ConnectionMessage{m_lastError}, m_owner);
            return false;
        }
        adminRights = checkAdminRights();
        return true;
    } catch (const std::exception&) {
        // An unexpected failure leaves nothing half open; the caller learns of it by the result.
        m_checkStatement.reset();
        detach(m_database, m_transaction);
        return false;
    }
}

bool OpeningCall::checkLocalFile() {
    const QFileInfo file(m_databaseName);
    if (!file.exists() || file.isDir())
        return fail(MsgDatabaseFileMissing(m_databaseName));
    if (platform::isReadOnly(m_databaseName)) {
        const bool cleared = ShowConnectionMessage(AskUseReadOnlyDatabase(), m_owner) == DialogResult::Yes &&
                             ShowConnectionMessage(AskClearReadOnly(), m_owner) == DialogResult::Yes &&
                             platform::clearReadOnly(m_databaseName);
        if (!cleared)
            return fail(MsgReadOnlyRefused());
    }
    return true;
}

bool OpeningCall::openDirectly() {
    try {
        m_database.Open();
    } catch (const EIBInterBaseError& error) {
        ShowConnectionMessage(MsgServerError(error.Message()), m_owner);
        return false;
    } catch (const EIBError&) {
        // A failure of the client itself: perhaps other credentials help.
        promptLogin();
        try {
            // Attached first: a transaction can only start on an attached database.
            m_database.Open();
            m_transaction.setDefaultDatabase(&m_database);
            m_transaction.MakeActive();
        } catch (const EIBError& retryError) {
            detach(m_database, m_transaction);
            return fail(MsgRetryFailed(m_databaseName, retryError.Message()));
        }
        return true;
    }

    QString error;
    if (!checkDatabaseStructure(error))
        return fail(MsgStructureRejected(error));
    m_user = administratorUser;
    return true;
}

void OpeningCall::openThroughServer() {
    if (m_shiftHeld)
        m_shiftHeld = promptLogin();
    if (tryConnect()) {
        if (!m_shiftHeld) {
            m_user = administratorUser;
            m_role.clear();
        }
        return;
    }
    if (m_shiftHeld)
        return;
    applyConnectionParams();
    if (tryConnect())
        return;
    if (promptLogin())
        tryConnect();
}

bool OpeningCall::checkDatabaseStructure(QString& error) {
    try {
        m_database.Close();
        m_database.Open();
        m_transaction.setDefaultDatabase(&m_database);
        m_transaction.StartTransaction();
        m_checkStatement = std::make_unique<TIBSQL>(&m_database, &m_transaction);
        m_checkStatement->setParamCheck(false);
        m_checkStatement->setSQL(QStringLiteral("select first(1) * from ") + m_tableName);
        m_checkStatement->ExecQuery();
        m_checkStatement->Close();
        return true;
    } catch (const EIBError& failure) {
        error = failure.Message();
        m_checkStatement.reset();
        detach(m_database, m_transaction);
        return false;
    }
}

bool OpeningCall::tryConnect() {
    try {
        m_database.Open();
    } catch (const EIBError& error) {
        m_lastError = MsgConnectFailed(m_databaseName, error.Message());
        return false;
    }
    QString error;
    if (!checkDatabaseStructure(error)) {
        m_lastError = MsgNoRights(error);
        return false;
    }
    return true;
}

bool OpeningCall::promptLogin() {
    QString user = m_user;
    QString password = m_password;
    QString role = m_role;
    if (!openandcheck::LoginDialogHandler(m_databaseName, user, password, role, m_owner))
        return false;
    m_user = user;
    m_password = password;
    m_role = role;
    applyConnectionParams();
    return true;
}

bool OpeningCall::checkAdminRights() {
    // The statement is released whatever the answer.
    const std::unique_ptr<TIBSQL> statement = std::move(m_checkStatement);
    if (!m_adminRightsAsked)
        return false;
    if (m_user == administratorUser)
        return true;
    try {
        TIBSQL* query = statement.get();
        std::unique_ptr<TIBSQL> opened;
        if (!query) {
            // The retry after a client failure skips the structure check and leaves no statement.
            opened = std::make_unique<TIBSQL>(&m_database, &m_transaction);
            opened->setParamCheck(false);
            query = opened.get();
        }
        query->Close();
        query->setSQL(QStringLiteral(
            "select first(1) rdb$grantor from rdb$user_privileges where rdb$user=current_user"));
        query->ExecQuery();
        // The grantor comes padded with blanks to the column's width; the user name does not.
        return withoutTrailingBlanks(query->FieldAsString(0)) == m_user;
    } catch (const std::exception&) {
        return false;
    }
}

// Whatever way the opening leaves, a failure that escapes leaves the connection detached.
class LeaveClean {
public:
    LeaveClean(TIBDatabase& database, TIBTransaction& transaction)
        : m_database(database), m_transaction(transaction) {}
    ~LeaveClean() {
        if (!m_succeeded) {
            try {
                detach(m_database, m_transaction);
            } catch (...) {
                // Already leaving with an error: the first one is the one to report.
            }
        }
    }
    void succeeded() { m_succeeded = true; }

private:
    TIBDatabase& m_database;
    TIBTransaction& m_transaction;
    bool m_succeeded = false;
};

} // namespace

void ApplyConnectionParams(TIBDatabase& database, const QString& user, const QString& password,
                           const QString& role, const QString& characterSet) {
    QStringList& params = database.Params();
    params.clear();
    params << QStringLiteral("user_name=") + user << QStringLiteral("password=") + password;
    if (!characterSet.isEmpty())
        params << QStringLiteral("lc_ctype=") + characterSet;
    if (!role.isEmpty())
        params << QStringLiteral("sql_role_name=") + role;
}

bool OpenAndCheckDatabase(TIBDatabase& database, const QString& databaseName, TIBTransaction& transaction,
                          const QString& characterSet, QString& user, QString& password, QString& role,
                          const QString& tableName, bool& adminRights, QWidget* owner) {
    const BusyPointer busy;
    LeaveClean leave(database, transaction);
    OpeningCall call(database, databaseName, transaction, characterSet, user, password, role, tableName,
                     adminRights, owner);
    bool rights = adminRights;
    if (!call.run(rights))
        return false;
    adminRights = rights;
    leave.succeeded();
    return true;
}
