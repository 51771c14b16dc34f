#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

class TIBDatabase;
class TIBTransaction;

// One SQL statement run on a connection within a transaction. Executing a
// select opens its cursor and positions on the first row.
class TIBSQL : public QObject {
    Q_OBJECT

public:
    explicit TIBSQL(TIBDatabase* database = nullptr, TIBTransaction* transaction = nullptr,
                    QObject* parent = nullptr);
    ~TIBSQL() override;

    TIBDatabase* database() const { return m_database; }
    void setDatabase(TIBDatabase* database);
    TIBTransaction* transaction() const { return m_transaction; }
    void setTransaction(TIBTransaction* transaction) { m_transaction = transaction; }

    // Parameter checking looks for ":name" markers in the text; this driver
    // never rewrites the text, so the flag is only kept.
    bool paramCheck() const { return m_paramCheck; }
    void setParamCheck(bool check) { m_paramCheck = check; }

    QString SQL() const { return m_sql; }
    void setSQL(const QString& text);

    // Prepares (when needed) and executes. A select positions on its first row.
    void ExecQuery();
    // Closes the cursor; the prepared statement is kept.
    void Close();
    // Releases the prepared statement too.
    void FreeHandle();

    bool Open() const { return m_cursor != nullptr; }
    bool Eof() const { return m_eof; }
    // Moves to the next row; false at the end.
    bool Next();

    int FieldCount() const;
    // The text of a column of the current row, as the server returns it
    // (CHAR columns keep their blank padding); empty for NULL.
    QString FieldAsString(int index) const;
    bool FieldIsNull(int index) const;

private:
    void prepare();
    void requireRow(int index) const;

    TIBDatabase* m_database = nullptr;
    TIBTransaction* m_transaction = nullptr;
    QString m_sql;
    bool m_paramCheck = true;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    Firebird::IMessageMetadata* m_outputMetadata = nullptr;
    QByteArray m_row;
    bool m_eof = true;
};
