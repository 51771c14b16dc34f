#include "ops/serverrestore.h"

#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "localdb/restoretarget.h"
#include "localdb/servicerunner.h"
#include "localdb/stoprequest.h"
#include "ops/gbakpath.h"
#include "ops/newdatabaseguard.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <atomic>

QString StreamedBackupName = QString::fromLatin1(TIBServices::StandardInputName);

namespace {

constexpr quint32 CreateOnly = 0x2000; // isc_spb_res_create: an existing database is refused
constexpr int ProgressIntervalMs = 200;

const QString RestoringOnServer = QStringLiteral("Restauration par le service du serveur.");
const QString FallingBackToGbak =
    QStringLiteral("Le serveur ne propose pas la restauration par son service : restauration par Gbak.");

void logLines(const QString& text, const LogSink& log) {
    for (const QString& line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
        log(line);
}

} // namespace

ServerRestoreResult RestoreThroughServerService(const QString& backupFile, const QString& database,
                                                const LogSink& log, const StopRequest* stop,
                                                const ByteProgress& progress) {
    const ServiceLocation location = serviceLocationFor(database);
    QFile source(backupFile);
    if (!source.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Impossible d'ouvrir le fichier de sauvegarde %1 : %2")
                .arg(backupFile, source.errorString()));
        return ServerRestoreResult::Failed;
    }

    TIBServices services;
    services.setServiceManager(location.serviceManager);
    const QStringList params = {QStringLiteral("user_name=") + AdminUserName(),
                                QStringLiteral("password=") + AdminPassword()};
    services.Params() = params;
    services.setStandardInput(&source);
    // The service reads the backup from us: what it has read is known exactly. The runner's
    // thread notes it before each exchange, the window reads it on its clock.
    std::atomic<qint64> bytesRead = 0;
    std::atomic_bool stopNow = stop && stop->raised();
    std::atomic_bool stopped = false; // the service was left unfinished for the stop
    services.setStopCheck([&] {
        bytesRead = services.bytesSent();
        stopped = stopNow.load();
        return stopped.load();
    });
    RestoreRequest request;
    request.backupFile = StreamedBackupName;
    request.databasePath = location.databasePath;
    request.options = CreateOnly;
    NewDatabaseGuard guard(database, params);

    // The service runs on a thread of its own: the window keeps repainting while the server
    // works, and its lines arrive in order.
    QStringList lines;
    QString errorText;
    QEventLoop loop;
    ServiceRunner runner(services, [request](TIBServices& attached) {
        attached.Attach();
        attached.StartRestore(request);
    });
    bool announced = false;
    QObject::connect(&runner, &ServiceRunner::lineReceived, &loop, [&](const QString& line) {
        if (!announced) {
            log(RestoringOnServer);
            announced = true;
        }
        lines << line;
        log(line);
    });
    QObject::connect(&runner, &ServiceRunner::finished, &loop, [&](const QString& error) {
        errorText = error;
        loop.quit();
    });
    if (stop)
        QObject::connect(stop, &StopRequest::raisedNow, &loop, [&] { stopNow = true; });
    QTimer progressClock;
    if (progress) {
        QObject::connect(&progressClock, &QTimer::timeout, &loop,
                         [&] { progress(bytesRead.load(), source.size()); });
        progressClock.start(ProgressIntervalMs);
    }
    runner.run();
    loop.exec();
    progressClock.stop();

    // A stop that came once the service had ended leaves what it made.
    if (stopped) {
        // Our end of the service goes first: the server then ends the restore, which lets go
        // of the database it had begun.
        services.Detach();
        if (!announced)
            log(RestoringOnServer);
        if (const QString left = guard.discardPartialDatabase(); !left.isEmpty())
            log(left);
        return ServerRestoreResult::Stopped;
    }
    if (!errorText.isEmpty() && services.bytesSent() == 0 &&
        !restoretarget::isDatabaseExistsRefusal(errorText.split(QLatin1Char('\n'))))
        return ServerRestoreResult::NotOffered;
    if (!announced)
        log(RestoringOnServer);
    if (restoretarget::isDatabaseExistsRefusal(errorText.split(QLatin1Char('\n'))))
        return ServerRestoreResult::TargetExists;
    // A service that meets the end of a truncated backup can stop without reporting an error:
    // only the last line of a healthy restore and an online database mean success.
    QString problem = errorText;
    if (problem.isEmpty())
        problem = restoretarget::restoredDatabaseProblem(database, params, lines);
    if (!problem.isEmpty()) {
        logLines(problem, log);
        services.Detach();
        if (const QString left = guard.discardPartialDatabase(); !left.isEmpty())
            log(left);
        return ServerRestoreResult::Failed;
    }
    if (progress)
        progress(source.size(), source.size());
    return ServerRestoreResult::Restored;
}

GbakRestoreResult RestoreFromThisComputer(const QString& backupFile, const QString& database,
                                          const LogSink& log, const StopRequest* stop,
                                          const ByteProgress& progress) {
    if (platform::databaseNameForm(database, platform::nativePathStyle()) ==
        platform::DatabaseNameForm::HostPath) {
        const ServerRestoreResult result =
            RestoreThroughServerService(backupFile, database, log, stop, progress);
        if (result != ServerRestoreResult::NotOffered)
            switch (result) {
            case ServerRestoreResult::Restored:
                return GbakRestoreResult::Restored;
            case ServerRestoreResult::TargetExists:
                return GbakRestoreResult::TargetExists;
            default:
                return GbakRestoreResult::Failed;
            }
        log(FallingBackToGbak);
    }
    return RestoreWithGbak(backupFile, database, log, stop);
}
