#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace Firebird {
class IAttachment;
}

class TIBTransaction;
class TIBSQL;

// A connection to one Firebird database. The parameter list holds "name=value"
// lines (user_name, password, lc_ctype, sql_role_name, ...) that become the
// attachment's parameter block when the connection opens.
class TIBDatabase : public QObject {
    Q_OBJECT

public:
    explicit TIBDatabase(QObject* parent = nullptr);
    ~TIBDatabase() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }

    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }

    // When set, an attachment that finds no database file creates it.
    bool createIfNotExists() const { return m_createIfNotExists; }
    void setCreateIfNotExists(bool create) { m_createIfNotExists = create; }

    // Kept for the callers that set it: the driver never prompts for a login.
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool prompt) { m_loginPrompt = prompt; }

    TIBTransaction* defaultTransaction() const { return m_defaultTransaction; }
    void setDefaultTransaction(TIBTransaction* transaction);

    // Runs at the start of every attachment, before anything is sent to the
    // server; it may change the database name, the parameters and the
    // create-when-missing flag. An exception it raises ends the attachment.
    std::function<void(TIBDatabase&)> BeforeConnect;

    // Runs after the connection has created a missing database (see
    // createIfNotExists) and is attached to it. An exception it raises is passed
    // on to whoever opened the connection; the connection is then left as the
    // hook left it.
    std::function<void(TIBDatabase&)> OnCreateDatabase;

    // Attaches with the database name and the parameter list (after
    // BeforeConnect). Raises EIBInterBaseError or EIBClientError on failure.
    void Open();
    // Detaches when attached (rolling back any started transaction and freeing
    // the statements of this connection); does nothing otherwise.
    void Close();
    bool Connected() const { return m_attachment != nullptr; }

    // Drops the attached database (its file is deleted) and detaches.
    void DropDatabase();

    // The attachment's parameter block as built from Params(); raises
    // EIBClientError for a name the driver does not know.
    QByteArray buildParameterBlock() const;

    // For the driver's own classes.
    Firebird::IAttachment* attachment() const { return m_attachment; }
    void registerTransaction(TIBTransaction* transaction);
    void unregisterTransaction(TIBTransaction* transaction);
    void registerStatement(TIBSQL* statement);
    void unregisterStatement(TIBSQL* statement);
    // Closes the open cursors of this connection's statements that run in the
    // transaction, before it ends.
    void closeCursorsOf(TIBTransaction* transaction);

signals:
    void afterConnect();
    void beforeDisconnect();

private:
    void attachOrCreate();

    QString m_databaseName;
    QStringList m_params;
    bool m_createIfNotExists = false;
    bool m_loginPrompt = false;
    TIBTransaction* m_defaultTransaction = nullptr;
    Firebird::IAttachment* m_attachment = nullptr;
    QList<TIBTransaction*> m_transactions;
    QList<TIBSQL*> m_statements;
};
