/*
 * Finds out, before a restore starts, whether its target database is absent, and afterwards
 * removes the target only if it was. The guard must therefore be made before anything creates the
 * database: the constructor stores the answer in m_removable, and discardPartialDatabase() relies
 * on it without asking again. A host:path name is tested and dropped by attaching through the
 * server, while a local path is tested and removed on the disk.
 */
#include "ops/newdatabaseguard.h"

#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "platform/pathstyle.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// The server ends the attachment of a stopped restore a moment after its client went: the
// drop is tried again meanwhile (the database refuses a second attachment until then).
constexpr int DropPatienceMs = 5000;
constexpr int DropRetryMs = 100;

// isc_io_error with "No such file": the server holds no such database.
bool isMissingDatabase(const EIBInterBaseError& error) {
    return error.Message().contains(QLatin1String("No such file"), Qt::CaseInsensitive) ||
           error.Message().contains(QLatin1String("cannot find"), Qt::CaseInsensitive);
}

void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// True only when attaching fails with a missing-file message. A successful attachment or any other
// failure gives false, so in doubt the database counts as existing and is never dropped.
bool missingOnServer(const QString& database, const QStringList& params) {
    TIBDatabase attachment;
    attachment.setDatabaseName(database);
    attachment.Params() = params;
    try {
        attachment.Open();
        attachment.Close();
    } catch (const EIBInterBaseError& error) {
        return isMissingDatabase(error);
    } catch (const EIBError&) {
    }
    return false;
}

QString leftOnServer(const QString& database, const QString& reason) {
    return QStringLiteral("La base partielle %1 n'a pas pu être supprimée sur le serveur : %2")
        .arg(database, reason);
}

// Attaches and drops, again and again while the server refuses. The deadline is looked at after a
// failed try, so at least one is made; with 100 ms pauses in 5000 ms there are about fifty at
// most.
QString dropOnServer(const QString& database, const QStringList& params) {
    const QDeadlineTimer patience(DropPatienceMs);
    for (;;) {
        TIBDatabase attachment;
        attachment.setDatabaseName(database);
        attachment.Params() = params;
        try {
            attachment.Open();
            attachment.DropDatabase();
            return QString();
        } catch (const EIBInterBaseError& error) {
            // Nothing to drop counts as success: the restore may have failed before creating its
            // database.
            if (isMissingDatabase(error))
                return QString();
            if (patience.hasExpired())
                return leftOnServer(database, error.Message());
        } catch (const EIBError& error) {
            return leftOnServer(database, error.Message());
        }
        pause(DropRetryMs);
    }
}

} // namespace

NewDatabaseGuard::NewDatabaseGuard(const QString& database, const QStringList& serverParams)
    : m_database(database), m_serverParams(serverParams) {
    m_onServer = platform::databaseNameForm(database, platform::nativePathStyle()) ==
                 platform::DatabaseNameForm::HostPath;
    if (m_onServer)
        m_removable = missingOnServer(database, serverParams);
    else
        m_removable = platform::isLocalDatabasePath(database, platform::nativePathStyle()) &&
                      !QFileInfo::exists(database);
}

QString NewDatabaseGuard::discardPartialDatabase() {
    if (m_onServer)
        return m_removable ? dropOnServer(m_database, m_serverParams) : QString();
    if (m_removable && QFileInfo(m_database).isFile())
        QFile::remove(m_database);
    return QString();
}
