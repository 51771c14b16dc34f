/*
 * Starts and ends transactions on a default database, one at a time per object. StartTransaction
 * turns the names in Params into a parameter block and stores the interface it gets; m_transaction
 * is the shared state that the other methods test to know whether one is running. Commit, Rollback
 * and forceRollback first have the database close the cursors that depend on the transaction. The
 * database is told of this object through registration, which setDefaultDatabase and the
 * destructor keep up to date.
 */
#include "driver/ibtransaction.h"

#include "driver/fbapi.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"

namespace {

struct TpbName {
    const char* name;
    unsigned char tag;
};

// The transaction parameters this driver knows, by their names in the client
// library's headers (without the "isc_tpb_" prefix).
constexpr TpbName tpbNames[] = {
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"no_auto_undo", isc_tpb_no_auto_undo},
};

} // namespace

TIBTransaction::TIBTransaction(QObject* parent) : QObject(parent) {}

TIBTransaction::~TIBTransaction() {
    // Comes before unregistering, while m_database can still close this transaction's cursors.
    forceRollback();
    if (m_database)
        m_database->unregisterTransaction(this);
}

void TIBTransaction::setDefaultDatabase(TIBDatabase* database) {
    if (database == m_database)
        return;
    if (m_database)
        m_database->unregisterTransaction(this);
    m_database = database;
    if (m_database)
        m_database->registerTransaction(this);
}

// Writes one tag per line, in the order of the list: "read_committed", "rec_version", "nowait"
// give three tags. Only the name counts; a value after it is ignored, and lines without a name are
// skipped.
QByteArray TIBTransaction::buildParameterBlock() const {
    fbapi::ParameterBlock block(Firebird::IXpbBuilder::TPB);
    for (const QString& line : m_params) {
        const QString name = fbapi::splitParameter(line).name;
        if (name.isEmpty())
            continue;
        const TpbName* known = nullptr;
        for (const TpbName& candidate : tpbNames) {
            if (name == QLatin1String(candidate.name))
                known = &candidate;
        }
        if (!known)
            throw EIBClientError(QStringLiteral("Paramètre de transaction inconnu : %1").arg(name));
        block.tag(known->tag);
    }
    return block.bytes();
}

void TIBTransaction::StartTransaction() {
    if (m_transaction)
        throw EIBClientError(QStringLiteral("La transaction est déjà démarrée."));
    if (!m_database || !m_database->Connected())
        throw EIBClientError(QStringLiteral("La base de données de la transaction n'est pas connectée."));
    // Built before the server is called, so an unknown name raises with nothing started.
    const QByteArray block = buildParameterBlock();
    fbapi::Status status;
    Firebird::ITransaction* transaction = m_database->attachment()->startTransaction(
        &status, unsigned(block.size()), reinterpret_cast<const unsigned char*>(block.constData()));
    status.check();
    m_transaction = transaction;
}

void TIBTransaction::Commit() {
    if (!m_transaction)
        throw EIBClientError(QStringLiteral("Aucune transaction n'est démarrée."));
    // The cursors live inside the transaction and have to be closed while it still exists.
    if (m_database)
        m_database->closeCursorsOf(this);
    fbapi::Status status;
    m_transaction->commit(&status); // releases the interface when it succeeds
    // Raises before the pointer is cleared: after a failed commit InTransaction stays true, and
    // the caller can still roll back.
    status.check();
    m_transaction = nullptr;
}

void TIBTransaction::Rollback() {
    if (!m_transaction)
        throw EIBClientError(QStringLiteral("Aucune transaction n'est démarrée."));
    if (m_database)
        m_database->closeCursorsOf(this);
    fbapi::Status status;
    m_transaction->rollback(&status); // releases the interface when it succeeds
    // As in Commit, a failure leaves the transaction in place, so the call can be repeated or
    // forceRollback used.
    status.check();
    m_transaction = nullptr;
}

void TIBTransaction::MakeActive() {
    if (!m_transaction)
        StartTransaction();
}

// Unlike Rollback, it accepts that no transaction is running and does not check the status for
// errors to raise.
void TIBTransaction::forceRollback() {
    if (!m_transaction)
        return;
    if (m_database)
        m_database->closeCursorsOf(this);
    Firebird::ITransaction* transaction = m_transaction;
    // Cleared before the server is asked, so InTransaction is false afterwards even if the
    // rollback fails, for instance on a lost connection.
    m_transaction = nullptr;
    fbapi::Status status;
    transaction->rollback(&status);
    // A failed rollback has not consumed the reference, so it is dropped here.
    if (status.failed())
        transaction->release();
}
