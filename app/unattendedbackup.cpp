#include "app/unattendedbackup.h"

#include "app/backupverificationstep.h"
#include "app/operationpanel.h"
#include "app/operationsummary.h"
#include "dialogs/formatargs.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibtransaction.h"
#include "ops/backupnames.h"
#include "ops/backupreplacement.h"
#include "ops/datedcopies.h"
#include "ops/gbakpath.h"
#include "ops/localdb/backupheader.h"
#include "ops/localdb/restoretarget.h"
#include "ops/localdb/stoprequest.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/operationchecks.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

using namespace u_restorestrings;

namespace {

// The backup of a database of this computer, through the services of the in-process engine.
bool backupThroughService(const QString& database, const QString& backupFile, const BackupCheck& check,
                          const std::function<void(const QString&)>& print, StopRequest* stop) {
    TIBDatabase connection;
    TIBTransaction transaction;
    connection.setDefaultTransaction(&transaction);
    connection.setDatabaseName(database);
    connection.Params() << QStringLiteral("user_name=") + AdminUserName()
                        << QStringLiteral("password=") + AdminPassword();
    TIBLocalDBSupport support;
    // The user knows the backup by its own name, not by the temporary one the service writes.
    const QString folder = QFileInfo(backupFile).absolutePath() + QLatin1Char('/');
    const QRegularExpression temporary(QRegularExpression::escape(QDir::toNativeSeparators(
                                           folder + QLatin1Char('.') + QFileInfo(backupFile).fileName())) +
                                       QStringLiteral("\\.en-cours-[0-9a-z]+"));
    support.setLineSink([&](const QString& line) { print(QString(line).replace(temporary, backupFile)); });
    support.setStopRequest(stop);
    support.OnGetDatabaseName = [database](QString& path) { path = database; };
    support.setDatabase(&connection);
    support.BeforeReplaceBackup = check;
    try {
        connection.Open();
        support.SaveDatabase(backupFile);
        connection.Close();
        return support.lastServiceSucceeded();
    } catch (const EIBError& error) {
        print(error.Message());
    } catch (const std::exception& error) {
        print(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

// Why the backup cannot even start; empty when it can.
QString refusalBeforeStart(const QString& database, const QString& backup, bool throughService) {
    if (throughService && !QFileInfo(database).isFile())
        return QStringLiteral("La base de données %1 n'existe pas.").arg(database);
    if (const QString refusal = operationchecks::backupRefusal(database, backup); !refusal.isEmpty())
        return refusal;
    // Nobody is there to confirm that this file may go.
    if (const QString warning = operationchecks::replacedBackupWarning(backup, database);
        !warning.isEmpty()) {
        return warning + QStringLiteral("\nSans fenêtre, ce fichier n'est pas remplacé : choisissez un autre "
                                        "fichier de sauvegarde.");
    }
    const QString written = QDir::toNativeSeparators(QFileInfo(backup).absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(QFileInfo(written).absolutePath());
    if (const QString problem = backupnames::makeFolderFor(written); !problem.isEmpty())
        return problem;
    restoretarget::removeLeftoversBeside(written);
    if (!BackupReplacement(written).possible())
        return FormatArgs(rb_cannot_create_file_in_save_directory, {folder});
    return QString();
}

} // namespace

int runUnattendedBackup(const commandline::Request& request, const std::function<void(const QString&)>& print,
                        StopRequest* stop) {
    QElapsedTimer clock;
    clock.start();
    const QString& name = request.database;
    const QString& backup = request.backupFile;
    QString lastLine;
    const auto log = [&](const QString& line) {
        lastLine = line;
        print(line);
    };
    bool succeeded = false;
    const auto end = [&] {
        recordOperation(QStringLiteral("Sauvegarde"), name, backup, succeeded, stop && stop->raised(),
                        clock.elapsed(), lastLine);
        return succeeded ? commandline::Success : commandline::Failure;
    };

    const bool throughService = platform::isLocalDatabasePath(name, platform::nativePathStyle());
    if (const QString refusal = refusalBeforeStart(name, backup, throughService); !refusal.isEmpty()) {
        log(refusal);
        log(QString::fromUtf8(backuplog::ErrorsWhileSaving));
        return end();
    }
    const QString written = QDir::toNativeSeparators(QFileInfo(backup).absoluteFilePath());
    datedcopies::DatedCopies dated(written, request.keep);
    BackupVerification verification(request.verify, name, log, stop);
    const BackupCheck check = dated.after(verification.check());
    const bool made = throughService ? backupThroughService(name, written, check, log, stop)
                                     : BackupWithGbak(name, backup, log, stop, check);
    // A tool that ends without error may still have written no usable backup.
    succeeded = made && backupheader::isGbakBackupFile(written);
    if (succeeded) {
        log(QString::fromUtf8(backuplog::SaveEnded));
        verification.logSuccess();
    } else if (stop && stop->raised()) {
        log(QString::fromUtf8(operationpanel::StoppedByUser));
    } else {
        log(QString::fromUtf8(backuplog::ErrorsWhileSaving));
        verification.logProblem();
    }
    for (const QString& line : dated.finish(succeeded))
        log(line);
    return end();
}
