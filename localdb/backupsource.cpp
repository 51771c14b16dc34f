/*
 * Tests a database before its backup by attaching to it and closing at once, and turns a failure
 * into text for the user. A missing file is caught first, without an attachment attempt.
 */
#include "localdb/backupsource.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "ops/failurereason.h"

#include <QDir>
#include <QFileInfo>

namespace backupsource {

QString problem(const QString& path, const QStringList& params) {
    using namespace failurereason;
    if (!QFileInfo(path).isFile()) {
        const QString missing = frenchText(Cause::DatabaseMissing, Operation::Backup);
        return missing.left(1).toUpper() + missing.mid(1) + QStringLiteral("\r\n") +
               QDir::toNativeSeparators(path);
    }
    try {
        TIBDatabase database;
        database.setDatabaseName(path);
        database.Params() = params;
        database.Open();
        database.Close();
    } catch (const EIBError& error) {
        // Only driver errors become text; other exceptions go on to the caller.
        return shownText(error.Message(), Operation::Backup);
    }
    return QString();
}

} // namespace backupsource
