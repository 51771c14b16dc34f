#include "ops/backupverification.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibsql.h"
#include "driver/ibtransaction.h"
#include "ops/localdb/childrestore.h"
#include "ops/localdb/restoretarget.h"
#include "ops/localdb/servicerunner.h"
#include "ops/localdb/stoprequest.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

namespace backupverification {

std::function<void(const QString&)> afterBackupWritten;

namespace {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

void countOn(TIBDatabase& database, RowCounts& counts) {
    TIBTransaction transaction;
    transaction.setDefaultDatabase(&database);
    TIBSQL statement(&database, &transaction);
    transaction.MakeActive();
    statement.setSQL(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                    "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    statement.ExecQuery();
    QStringList tables;
    while (!statement.Eof()) {
        tables << statement.FieldAsString(0);
        statement.Next();
    }
    statement.Close();
    for (const QString& table : tables) {
        statement.setSQL(QStringLiteral("select count(*) from ") + quotedName(table));
        statement.ExecQuery();
        counts.insert(table, statement.FieldAsString(0).toLongLong());
        statement.Close();
    }
    transaction.Commit();
}

} // namespace

QString countRows(const QString& database, const QString& user, const QString& password, RowCounts& counts) {
    counts.clear();
    try {
        TIBDatabase connection;
        connection.setDatabaseName(database);
        connection.setLoginPrompt(false);
        connection.Params() << QStringLiteral("user_name=") + user << QStringLiteral("password=") + password;
        connection.Open();
        countOn(connection, counts);
        connection.Close();
    } catch (const EIBError& error) {
        return error.Message();
    }
    return QString();
}

QString verify(const QString& backupFile, const RowCounts& expected, const StopRequest* stop) {
    const QString cannotRestore = QStringLiteral("La sauvegarde ne peut pas être restaurée : %1");
    if (afterBackupWritten)
        afterBackupWritten(backupFile);
    QTemporaryDir folder;
    if (!folder.isValid())
        return cannotRestore.arg(QStringLiteral("aucun dossier temporaire pour la vérifier."));
    const QString testDatabase =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("verification.fdb")));

    std::atomic_bool stopHelper = false;
    QStringList lines;
    QString serviceError;
    {
        ServiceRunner runner(childrestore::restoreWork(backupFile, testDatabase, stopHelper));
        QEventLoop loop;
        QObject::connect(&runner, &ServiceRunner::lineReceived, &loop,
                         [&lines](const QString& line) { lines << line; });
        QObject::connect(&runner, &ServiceRunner::finished, &loop, [&](const QString& error) {
            serviceError = error;
            loop.quit();
        });
        if (stop)
            QObject::connect(stop, &StopRequest::raisedNow, &loop, [&stopHelper] { stopHelper = true; });
        runner.run();
        loop.exec();
    }
    if (stop && stop->raised())
        return cannotRestore.arg(QStringLiteral("vérification arrêtée."));
    const QStringList params = {QStringLiteral("user_name=SYSDBA")};
    QString problem = serviceError.isEmpty()
                          ? restoretarget::restoredDatabaseProblem(testDatabase, params, lines)
                          : serviceError;
    if (problem.isEmpty()) {
        RowCounts restored;
        problem = countRows(testDatabase, QStringLiteral("SYSDBA"), QString(), restored);
        if (problem.isEmpty() && restored != expected) {
            QStringList differences;
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                if (restored.value(it.key(), -1) != it.value())
                    differences << QStringLiteral("%1 : %2 lignes au lieu de %3")
                                       .arg(it.key())
                                       .arg(restored.value(it.key(), 0))
                                       .arg(it.value());
            }
            problem = QStringLiteral("les tables n'ont pas le même nombre de lignes (%1).")
                          .arg(differences.isEmpty() ? QStringLiteral("tables différentes")
                                                     : differences.join(QStringLiteral(", ")));
        }
    }
    QFile::remove(testDatabase);
    return problem.isEmpty() ? QString() : cannotRestore.arg(problem);
}

} // namespace backupverification
