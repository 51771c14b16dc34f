#pragma once

#include <QObject>
#include <QStringList>

namespace Firebird {
class ITransaction;
}

class TIBDatabase;

// A transaction on one database. The parameter list holds names such as
// "read_committed", "rec_version", "nowait", turned into the transaction's
// parameter block when it starts.
class TIBTransaction : public QObject {
    Q_OBJECT

public:
    explicit TIBTransaction(QObject* parent = nullptr);
    ~TIBTransaction() override;

    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }

    TIBDatabase* defaultDatabase() const { return m_database; }
    void setDefaultDatabase(TIBDatabase* database);

    // Starts a transaction on the default database, which must be attached.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_transaction != nullptr; }
    // Starts a transaction when none is started.
    void MakeActive();

    // The transaction's parameter block; raises EIBClientError for an unknown name.
    QByteArray buildParameterBlock() const;

    // For the driver's own classes.
    Firebird::ITransaction* transaction() const { return m_transaction; }
    // Called by the database before it detaches: ends the transaction without
    // raising, discarding its work.
    void forceRollback();

private:
    QStringList m_params;
    TIBDatabase* m_database = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
};
