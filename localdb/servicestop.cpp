/*
 * Ends a running service by deleting the other attachments' rows from the engine's monitoring
 * table, through the caller's own connection.
 */
#include "localdb/servicestop.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"

QString endServiceAttachments(TIBDatabase& database) {
    try {
        TIBTransaction transaction;
        transaction.setDefaultDatabase(&database);
        TIBSQL statement(&database, &transaction);
        transaction.MakeActive();
        statement.setSQL(
            QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"));
        // Sparing current_connection keeps the caller's connection alive, so the transaction can
        // still be committed.
        statement.ExecQuery();
        statement.Close();
        transaction.Commit();
    } catch (const EIBError& error) {
        return error.Message();
    }
    return QString();
}
