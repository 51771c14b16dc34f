/*
 * Opens, creates, closes and drops one Firebird attachment, and ends the work of the statements
 * and transactions registered on it. Open lets the BeforeConnect hook change the settings, then
 * builds the parameter block and attaches, or creates the database if that is allowed. A non-null
 * m_attachment is what counts as connected, and it is set only after the client library has
 * reported success. Close and DropDatabase keep one order: signal, statements, transactions,
 * attachment. The registered statements and transactions are plain pointers that this class does
 * not delete.
 */
#include "driver/ibdatabase.h"

#include "driver/fbapi.h"
#include "driver/fbclient.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "platform/pathstyle.h"

#include <QFileInfo>

namespace {

// Decides how a parameter's text enters the block: as a string, as a parsed integer, or as a bare
// tag.
enum class ValueKind { Text, Number, Flag };

struct DpbName {
    const char* name;
    unsigned char tag;
    ValueKind kind;
};

// The attachment parameters this driver knows, by their names in the client
// library's headers (without the "isc_dpb_" prefix).
constexpr DpbName dpbNames[] = {
    {"user_name", isc_dpb_user_name, ValueKind::Text},
    {"password", isc_dpb_password, ValueKind::Text},
    {"lc_ctype", isc_dpb_lc_ctype, ValueKind::Text},
    {"sql_role_name", isc_dpb_sql_role_name, ValueKind::Text},
    {"sql_dialect", isc_dpb_sql_dialect, ValueKind::Number},
    {"num_buffers", isc_dpb_num_buffers, ValueKind::Number},
    {"page_size", isc_dpb_page_size, ValueKind::Number},
    {"force_write", isc_dpb_force_write, ValueKind::Number},
    {"connect_timeout", isc_dpb_connect_timeout, ValueKind::Number},
    {"dummy_packet_interval", isc_dpb_dummy_packet_interval, ValueKind::Number},
    {"set_db_charset", isc_dpb_set_db_charset, ValueKind::Text},
    {"process_name", isc_dpb_process_name, ValueKind::Text},
    {"config", isc_dpb_config, ValueKind::Text},
    {"no_garbage_collect", isc_dpb_no_garbage_collect, ValueKind::Flag},
};

// The attachment failed because the database file is not there (and not
// because it is there and cannot be opened).
bool isMissingDatabase(const EIBInterBaseError& error, const QString& databaseName) {
    // Without an I/O error in the status, for instance after a refused login, the database is not
    // taken as missing, so nothing is created.
    if (!error.HasErrorCode(isc_io_error))
        return false;
    if (platform::isLocalDatabasePath(databaseName, platform::nativePathStyle()))
        return !QFileInfo::exists(databaseName);
    // A database that is not a local path cannot be looked up from here, so the I/O error alone
    // decides.
    return true;
}

} // namespace

TIBDatabase::TIBDatabase(QObject* parent) : QObject(parent) {}

TIBDatabase::~TIBDatabase() {
    // An exception must not leave a destructor, so a failed detach ends here.
    try {
        Close();
    } catch (const EIBError&) {
        // Closing failed: the attachment's reference was dropped all the same.
    }
    // Statements and transactions can outlive the connection; this takes away their pointer to it.
    for (TIBSQL* statement : m_statements)
        statement->setDatabase(nullptr);
    for (TIBTransaction* transaction : m_transactions)
        transaction->setDefaultDatabase(nullptr);
}

void TIBDatabase::setDefaultTransaction(TIBTransaction* transaction) {
    m_defaultTransaction = transaction;
    // A transaction that already has a default database keeps it.
    if (transaction && !transaction->defaultDatabase())
        transaction->setDefaultDatabase(this);
}

QByteArray TIBDatabase::buildParameterBlock() const {
    fbapi::ParameterBlock block(Firebird::IXpbBuilder::DPB);
    // Announces that file names and texts are UTF-8, which is how toClient encodes them.
    block.tag(isc_dpb_utf8_filename);
    for (const QString& line : m_params) {
        const fbapi::NamedParameter parameter = fbapi::splitParameter(line);
        // Skips blank lines and lines such as "=value".
        if (parameter.name.isEmpty())
            continue;
        const DpbName* known = nullptr;
        for (const DpbName& candidate : dpbNames) {
            if (parameter.name == QLatin1String(candidate.name))
                known = &candidate;
        }
        // An unknown name stops the opening before anything is sent, so a misspelt parameter is
        // not silently ignored.
        if (!known)
            throw EIBClientError(QStringLiteral("Paramètre de connexion inconnu : %1").arg(parameter.name));
        switch (known->kind) {
        case ValueKind::Text:
            block.text(known->tag, parameter.value);
            break;
        case ValueKind::Number: {
            bool isNumber = false;
            // Spaces around the number are accepted: " 3 " gives 3, while "3x" or an empty value
            // raises the error below.
            const int value = parameter.value.trimmed().toInt(&isNumber);
            if (!isNumber) {
                throw EIBClientError(
                    QStringLiteral("Valeur numérique attendue pour le paramètre de connexion %1 : %2")
                        .arg(parameter.name, parameter.value));
            }
            block.integer(known->tag, value);
            break;
        }
        // The presence of the line is enough; its value is not read.
        case ValueKind::Flag:
            block.tag(known->tag);
            break;
        }
    }
    return block.bytes();
}

void TIBDatabase::Open() {
    if (Connected())
        return;
    // Must come before attachOrCreate, which reads the name, the parameters and the create flag
    // that the hook may change.
    if (BeforeConnect)
        BeforeConnect(*this);
    attachOrCreate();
    // Also emitted for a newly created database, after OnCreateDatabase has returned; an exception
    // from that hook skips it.
    emit afterConnect();
}

void TIBDatabase::attachOrCreate() {
    const QByteArray block = buildParameterBlock();
    const QByteArray name = fbapi::toClient(m_databaseName);
    Firebird::IProvider* provider = fbclient::master()->getDispatcher();
    fbapi::Status status;
    Firebird::IAttachment* attachment =
        provider->attachDatabase(&status, name.constData(), unsigned(block.size()),
                                 reinterpret_cast<const unsigned char*>(block.constData()));
    if (status.failed()) {
        // Raising the status turns it into an exception whose error codes can be tested. It either
        // goes on to the caller or, for a missing database that may be created, is dropped here.
        try {
            fbapi::raise(&status);
        } catch (const EIBInterBaseError& error) {
            if (!m_createIfNotExists || !isMissingDatabase(error, m_databaseName)) {
                // The provider is a counted reference, so each way out of this method releases it
                // once.
                provider->release();
                throw;
            }
        }
        // Removes the attach error, so that the check below judges the creation alone.
        status.clear();
        attachment = provider->createDatabase(&status, name.constData(), unsigned(block.size()),
                                              reinterpret_cast<const unsigned char*>(block.constData()));
        provider->release();
        // Comes before m_attachment is set: a failed creation leaves the object unconnected.
        status.check();
        // Set before the hook runs, so the hook can already work with the connection.
        m_attachment = attachment;
        if (OnCreateDatabase)
            OnCreateDatabase(*this);
        return;
    }
    provider->release();
    m_attachment = attachment;
}

void TIBDatabase::Close() {
    if (!m_attachment)
        return;
    // Emitted while still attached, so receivers can make a last use of the connection.
    emit beforeDisconnect();
    for (TIBSQL* statement : m_statements)
        statement->FreeHandle();
    for (TIBTransaction* transaction : m_transactions)
        transaction->forceRollback();
    Firebird::IAttachment* attachment = m_attachment;
    // Cleared before the detach, so the object counts as closed even if that call fails and
    // raises.
    m_attachment = nullptr;
    fbapi::Status status;
    attachment->detach(&status); // releases the interface when it succeeds
    if (status.failed()) {
        // A failed detach leaves the reference with the caller, so it is given up here before the
        // error is raised.
        attachment->release();
        status.check();
    }
}

void TIBDatabase::DropDatabase() {
    if (!m_attachment)
        throw EIBClientError(QStringLiteral("La base de données n'est pas connectée."));
    emit beforeDisconnect();
    for (TIBSQL* statement : m_statements)
        statement->FreeHandle();
    for (TIBTransaction* transaction : m_transactions)
        transaction->forceRollback();
    fbapi::Status status;
    m_attachment->dropDatabase(&status); // releases the interface when it succeeds
    // Unlike Close, a failure here leaves m_attachment set: the database stays connected, though
    // its statements are freed and its transactions rolled back.
    status.check();
    m_attachment = nullptr;
}

void TIBDatabase::registerTransaction(TIBTransaction* transaction) {
    // Registering twice has no effect, so each transaction is rolled back once on closing.
    if (!m_transactions.contains(transaction))
        m_transactions.append(transaction);
}

void TIBDatabase::unregisterTransaction(TIBTransaction* transaction) {
    m_transactions.removeAll(transaction);
    // Keeps defaultTransaction() from returning a transaction that has left.
    if (m_defaultTransaction == transaction)
        m_defaultTransaction = nullptr;
}

void TIBDatabase::registerStatement(TIBSQL* statement) {
    if (!m_statements.contains(statement))
        m_statements.append(statement);
}

void TIBDatabase::unregisterStatement(TIBSQL* statement) {
    m_statements.removeAll(statement);
}

// Statements running in other transactions keep their cursors.
void TIBDatabase::closeCursorsOf(TIBTransaction* transaction) {
    for (TIBSQL* statement : m_statements) {
        if (statement->transaction() == transaction)
            statement->Close();
    }
}
