/*
 * Runs one SQL statement and gives the columns of the current row as text. ExecQuery prepares the
 * statement if needed, sizes m_row from the output metadata, then either opens a cursor and
 * fetches the first row through Next or executes directly. Next overwrites m_row with each row,
 * and the field methods decode it at the offsets given by m_outputMetadata. Buffer and metadata
 * must therefore belong together, which is why changing the text or the database frees the
 * prepared statement.
 */
#include "driver/ibsql.h"

#include "driver/fbapi.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibtransaction.h"

#include <cstring>

namespace {

// Bytes per character of the character sets a CHAR column may arrive in;
// 1 for the single-byte ones.
int bytesPerCharacter(unsigned charSet) {
    switch (charSet) {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    case 69: // GB18030
        return 4;
    // A character set not listed counts one byte per character, so the width of a CHAR column is
    // then its length in bytes.
    default:
        return 1;
    }
}

// Every column that is not text or a blob is asked for as text: the server
// converts numbers and dates the way it prints them.
constexpr unsigned textLengthOfOtherTypes = 64;

} // namespace

// Without a transaction of its own the statement takes the database's default one. This happens
// only here: a later setDatabase leaves m_transaction as it is.
TIBSQL::TIBSQL(TIBDatabase* database, TIBTransaction* transaction, QObject* parent)
    : QObject(parent),
      m_transaction(transaction ? transaction : (database ? database->defaultTransaction() : nullptr)) {
    setDatabase(database);
}

TIBSQL::~TIBSQL() {
    // An exception leaving a destructor would end the program.
    try {
        FreeHandle();
    } catch (const EIBError&) {
        // The statement's reference is dropped all the same.
    }
    if (m_database)
        m_database->unregisterStatement(this);
}

void TIBSQL::setDatabase(TIBDatabase* database) {
    if (database == m_database)
        return;
    // The prepared statement belongs to the old attachment, so it is freed before the database
    // changes.
    FreeHandle();
    if (m_database)
        m_database->unregisterStatement(this);
    m_database = database;
    if (m_database)
        m_database->registerStatement(this);
}

void TIBSQL::setSQL(const QString& text) {
    // Setting the same text again keeps the prepared statement, which spares the next ExecQuery a
    // new preparation.
    if (text == m_sql)
        return;
    FreeHandle();
    m_sql = text;
}

// Prepares the text and derives the row layout in which text and blob columns keep their type and
// the others become text. It uses the database and the transaction unchecked: ExecQuery has tested
// both before calling it.
void TIBSQL::prepare() {
    fbapi::Status status;
    const QByteArray text = fbapi::toClient(m_sql);
    // The length 0 tells the client library that the text ends at its zero byte; 3 is the SQL
    // dialect.
    Firebird::IStatement* statement =
        m_database->attachment()->prepare(&status, m_transaction->transaction(), 0, text.constData(), 3,
                                          Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    status.check();
    m_statement = statement;

    Firebird::IMessageMetadata* described = m_statement->getOutputMetadata(&status);
    status.check();
    Firebird::IMetadataBuilder* builder = described->getBuilder(&status);
    const unsigned count = described->getCount(&status);
    // Stops at the first failure without raising, so that both interfaces below are released
    // before the status is checked.
    for (unsigned i = 0; i < count && !status.failed(); ++i) {
        // The lowest bit of a type only says that the column may be null: 449 and 448 are both
        // SQL_VARYING.
        const unsigned type = described->getType(&status, i) & ~1u;
        // Text keeps its declared length and character set. Blobs keep their type as well, and
        // FieldAsString refuses them.
        if (type == SQL_TEXT || type == SQL_VARYING || type == SQL_BLOB)
            continue;
        // The server then delivers, for example, an INTEGER 42 as the two characters "42". Scale 0
        // goes with it, since the decimal point is already part of the text.
        builder->setType(&status, i, SQL_VARYING);
        builder->setLength(&status, i, textLengthOfOtherTypes);
        builder->setCharSet(&status, i, 0);
        builder->setScale(&status, i, 0);
    }
    described->release();
    if (!status.failed())
        m_outputMetadata = builder->getMetadata(&status);
    builder->release();
    status.check();
}

void TIBSQL::ExecQuery() {
    if (!m_database || !m_database->Connected())
        throw EIBClientError(QStringLiteral("La base de données de la requête n'est pas connectée."));
    if (!m_transaction || !m_transaction->InTransaction())
        throw EIBClientError(QStringLiteral("La transaction de la requête n'est pas démarrée."));
    // A cursor left open by an earlier run is closed before the same statement is executed again.
    Close();
    if (!m_statement)
        prepare();

    fbapi::Status status;
    const unsigned type = m_statement->getType(&status);
    status.check();
    const unsigned rowLength = m_outputMetadata->getMessageLength(&status);
    status.check();
    // Holds exactly one row message: the column values and their null indicators.
    m_row = QByteArray(int(rowLength), '\0');
    // Only the two kinds of select open a cursor. Other statements are complete after execute, and
    // leave Open false and Eof true.
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        Firebird::IResultSet* cursor = m_statement->openCursor(&status, m_transaction->transaction(), nullptr,
                                                               nullptr, m_outputMetadata, 0);
        status.check();
        m_cursor = cursor;
        // Has to be cleared before Next, which otherwise returns at once without fetching. If the
        // result is empty, Next sets it again while the cursor stays open.
        m_eof = false;
        Next();
    } else {
        m_statement->execute(&status, m_transaction->transaction(), nullptr, nullptr, m_outputMetadata,
                             m_row.data());
        status.check();
        m_eof = true;
    }
}

bool TIBSQL::Next() {
    // Fetching again after the last row is an error for the server.
    if (!m_cursor || m_eof) {
        m_eof = true;
        return false;
    }
    fbapi::Status status;
    const int result = m_cursor->fetchNext(&status, m_row.data());
    status.check();
    // Errors were raised by the check above, so another result than RESULT_OK means that there is
    // no further row.
    m_eof = result != Firebird::IStatus::RESULT_OK;
    return !m_eof;
}

// May be called at any time, also without a cursor, and does not raise on a failed close: the
// member is cleared first and the reference dropped by hand if needed.
void TIBSQL::Close() {
    m_eof = true;
    if (!m_cursor)
        return;
    Firebird::IResultSet* cursor = m_cursor;
    m_cursor = nullptr;
    fbapi::Status status;
    cursor->close(&status); // releases the interface when it succeeds
    if (status.failed())
        cursor->release();
}

// Goes from the dependent to the owner: cursor first, then the layout, then the statement. The
// next ExecQuery prepares afresh.
void TIBSQL::FreeHandle() {
    Close();
    if (m_outputMetadata) {
        m_outputMetadata->release();
        m_outputMetadata = nullptr;
    }
    if (m_statement) {
        Firebird::IStatement* statement = m_statement;
        m_statement = nullptr;
        fbapi::Status status;
        statement->free(&status); // releases the interface when it succeeds
        if (status.failed())
            statement->release();
    }
}

// 0 as long as nothing is prepared. The count outlives Close, which keeps the metadata.
int TIBSQL::FieldCount() const {
    if (!m_outputMetadata)
        return 0;
    fbapi::Status status;
    const unsigned count = m_outputMetadata->getCount(&status);
    status.check();
    return int(count);
}

// Guards the field methods. The row is tested first, so a query without a current row reports that
// even when the index is wrong too; valid indexes run from 0 to FieldCount() - 1.
void TIBSQL::requireRow(int index) const {
    if (!m_cursor || m_eof)
        throw EIBClientError(QStringLiteral("La requête n'est positionnée sur aucune ligne."));
    if (index < 0 || index >= FieldCount())
        throw EIBClientError(QStringLiteral("La colonne %1 n'existe pas dans le résultat.").arg(index));
}

bool TIBSQL::FieldIsNull(int index) const {
    requireRow(index);
    fbapi::Status status;
    const unsigned nullOffset = m_outputMetadata->getNullOffset(&status, unsigned(index));
    status.check();
    qint16 isNull = 0;
    // The indicator is a 16-bit number inside the row buffer, 0 for a value that is present. It is
    // copied out because its place in a byte array need not suit a direct qint16 access.
    std::memcpy(&isNull, m_row.constData() + nullOffset, sizeof isNull);
    return isNull != 0;
}

QString TIBSQL::FieldAsString(int index) const {
    // Also makes the row and index checks for this method, through requireRow.
    if (FieldIsNull(index))
        return QString();
    fbapi::Status status;
    const unsigned column = unsigned(index);
    const unsigned type = m_outputMetadata->getType(&status, column) & ~1u;
    const unsigned offset = m_outputMetadata->getOffset(&status, column);
    const unsigned length = m_outputMetadata->getLength(&status, column);
    const unsigned charSet = m_outputMetadata->getCharSet(&status, column);
    status.check();
    const char* data = m_row.constData() + offset;
    if (type == SQL_TEXT) {
        // The server pads a CHAR value with blanks to the column's width in bytes;
        // its width in characters is that divided by the bytes per character.
        QString text = fbapi::fromClient(data, int(length));
        // A CHAR(3) in UTF8 is 12 bytes wide, so "abc" arrives with 9 blanks; 12 / 4 = 3 cuts the
        // text back to "abc". "a" keeps two blanks, as the column's width demands.
        const int width = int(length) / bytesPerCharacter(charSet);
        if (text.size() > width)
            text.truncate(width);
        return text;
    }
    if (type == SQL_VARYING) {
        // A VARYING value starts with a 16-bit count of the bytes used, followed by the text. The
        // count is limited to the column's length so that the read stays inside the column.
        quint16 used = 0;
        std::memcpy(&used, data, sizeof used);
        return fbapi::fromClient(data + sizeof used, int(qMin<unsigned>(used, length)));
    }
    throw EIBClientError(QStringLiteral("La colonne %1 ne peut pas être lue comme un texte.").arg(index));
}
