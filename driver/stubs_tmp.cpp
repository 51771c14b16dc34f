/*
 * Gives the database, transaction, statement and service classes bodies that reach no server.
 * Operations that would have to produce a result or change data throw EIBClientError through one
 * helper, while setters store their argument and closing, detaching and registering do nothing.
 * Objects can thus be built, linked to each other and destroyed, and the exception appears only
 * once one is asked to open, start, execute or fetch.
 */
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"

namespace {
// [[noreturn]] lets functions that return a value consist of this call alone, without a return
// statement.
[[noreturn]] void notYet() {
    throw EIBClientError(QStringLiteral("not implemented yet"));
}
} // namespace

TIBDatabase::TIBDatabase(QObject* parent) : QObject(parent) {}
TIBDatabase::~TIBDatabase() = default;
void TIBDatabase::setDefaultTransaction(TIBTransaction* t) {
    m_defaultTransaction = t;
}
void TIBDatabase::Open() {
    notYet();
}
// Does nothing rather than throw, so cleanup code can call it even after Open has thrown.
void TIBDatabase::Close() {}
void TIBDatabase::DropDatabase() {
    notYet();
}
QByteArray TIBDatabase::buildParameterBlock() const {
    notYet();
}
void TIBDatabase::registerTransaction(TIBTransaction*) {}
void TIBDatabase::unregisterTransaction(TIBTransaction*) {}
void TIBDatabase::registerStatement(TIBSQL*) {}
void TIBDatabase::unregisterStatement(TIBSQL*) {}

TIBTransaction::TIBTransaction(QObject* parent) : QObject(parent) {}
TIBTransaction::~TIBTransaction() = default;
void TIBTransaction::setDefaultDatabase(TIBDatabase* d) {
    m_database = d;
}
void TIBTransaction::StartTransaction() {
    notYet();
}
void TIBTransaction::Commit() {
    notYet();
}
void TIBTransaction::Rollback() {
    notYet();
}
void TIBTransaction::MakeActive() {
    notYet();
}
QByteArray TIBTransaction::buildParameterBlock() const {
    notYet();
}
void TIBTransaction::forceRollback() {}

TIBSQL::TIBSQL(TIBDatabase* d, TIBTransaction* t, QObject* parent)
    : QObject(parent), m_database(d), m_transaction(t) {}
TIBSQL::~TIBSQL() = default;
void TIBSQL::setDatabase(TIBDatabase* d) {
    m_database = d;
}
void TIBSQL::setSQL(const QString& text) {
    m_sql = text;
}
void TIBSQL::ExecQuery() {
    notYet();
}
void TIBSQL::Close() {}
void TIBSQL::FreeHandle() {}
bool TIBSQL::Next() {
    notYet();
}
// With zero columns a loop over the fields ends at once and does not reach FieldAsString or
// FieldIsNull, which throw.
int TIBSQL::FieldCount() const {
    return 0;
}
QString TIBSQL::FieldAsString(int) const {
    notYet();
}
bool TIBSQL::FieldIsNull(int) const {
    notYet();
}

// No host is split off: "srv:/data/a.fdb" comes back whole beside service_mgr.
ServiceLocation serviceLocationFor(const QString& databaseName) {
    return {QStringLiteral("service_mgr"), databaseName};
}
TIBServices::~TIBServices() = default;
void TIBServices::Attach() {
    notYet();
}
void TIBServices::Detach() {}
void TIBServices::StartBackup(const BackupRequest&) {
    notYet();
}
void TIBServices::StartRestore(const RestoreRequest&) {
    notYet();
}
bool TIBServices::nextLine(QString&) {
    notYet();
}
QByteArray TIBServices::attachParameterBlock() const {
    notYet();
}
QByteArray TIBServices::backupParameterBlock(const BackupRequest&) {
    notYet();
}
QByteArray TIBServices::restoreParameterBlock(const RestoreRequest&) {
    notYet();
}
