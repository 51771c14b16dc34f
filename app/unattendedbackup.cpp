#include "app/unattendedbackup.h"

#include "app/backupverificationstep.h"
#include "app/operationoutcome.h"
#include "app/operationpanel.h"
#include "app/operationsummary.h"
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibtransaction.h"
#include "ops/backupnames.h"
#include "ops/backupreplacement.h"
#include "ops/backupwriterlock.h"
#include "ops/datedcopies.h"
#include "ops/failurereason.h"
#include "ops/findgbak.h"
#include "ops/gbakpath.h"
#include "ops/localdb/backupheader.h"
#include "ops/localdb/backupsource.h"
#include "ops/localdb/stoprequest.h"
#include "ops/localdb/tiblocaldbsupport.h"
#include "ops/operationchecks.h"
#include "platform/pathstyle.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"
#include "text/formatargs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <optional>

using namespace u_restorestrings;

namespace {

// The output kept for the reason of a failure: enough for the last lines of any tool.
constexpr qsizetype OutputLinesKept = 400;

// The backup of a database of this computer, through the services of the in-process engine.
// error: the error it reports, as the window shows it.
bool backupThroughService(const QString& database, const QString& backupFile, const BackupCheck& check,
                          const std::function<void(const QString&)>& print, StopRequest* stop,
                          const std::function<void(const QString&)>& error) {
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
    QObject::connect(&support, &TIBLocalDBSupport::errorShown, error);
    QString thrown;
    try {
        connection.Open();
        support.SaveDatabase(backupFile);
        connection.Close();
        return support.lastServiceSucceeded();
    } catch (const EIBError& failure) {
        thrown = failurereason::shownText(failure.Message(), failurereason::Operation::Backup);
    } catch (const std::exception& failure) {
        thrown = QString::fromLocal8Bit(failure.what());
    }
    error(thrown);
    print(thrown);
    return false;
}

// Why the backup cannot even start; empty when it can. The writer's lock is then held.
QString refusalBeforeStart(const QString& database, const QString& backup, bool throughService,
                           std::optional<BackupWriterLock>& writer) {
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
    // Never two writers on one backup: another run's temporary file is not a leftover.
    if (writer.emplace(written); !writer->refusal().isEmpty())
        return writer->refusal();
    if (!BackupReplacement(written).possible())
        return failurereason::backupPlaceRefusal(written, folder);
    // As the window does: a database that cannot be read is said once, in French.
    if (throughService)
        return backupsource::problem(database, {QStringLiteral("user_name=") + AdminUserName(),
                                                QStringLiteral("password=") + AdminPassword()});
    return QString();
}

} // namespace

int runUnattendedBackup(const commandline::Request& request, const std::function<void(const QString&)>& print,
                        StopRequest* stop) {
    QElapsedTimer clock;
    clock.start();
    const QString& name = request.database;
    const QString& backup = request.backupFile;
    // What the window would know of a failure: its first error, the tools' last lines.
    failurereason::Evidence evidence;
    QStringList output;
    const auto log = [&](const QString& line) {
        output << line;
        if (output.size() > OutputLinesKept)
            output.removeFirst();
        print(line);
    };
    const auto noteError = [&](const QString& text) {
        if (evidence.firstError.isEmpty())
            evidence.firstError = text;
    };
    bool succeeded = false;
    const auto end = [&] {
        const bool stoppedNow = stop && stop->raised();
        QString reason;
        if (!succeeded && !stoppedNow) {
            evidence.output = output.join(QLatin1Char('\n'));
            reason = failurereason::reasonOf(failurereason::Operation::Backup, evidence);
            log(outcomeline::failure(reason));
        }
        const QString journalProblem = recordOperation(QStringLiteral("Sauvegarde"), name, backup, succeeded,
                                                       stoppedNow, clock.elapsed(), reason);
        if (!journalProblem.isEmpty())
            log(journalProblem);
        return succeeded ? commandline::Success : commandline::Failure;
    };

    const bool throughService = platform::isLocalDatabasePath(name, platform::nativePathStyle());
    std::optional<BackupWriterLock> writer;
    if (const QString refusal = refusalBeforeStart(name, backup, throughService, writer);
        !refusal.isEmpty()) {
        noteError(refusal);
        log(refusal);
        log(QString::fromUtf8(backuplog::ErrorsWhileSaving));
        return end();
    }
    const QString written = QDir::toNativeSeparators(QFileInfo(backup).absoluteFilePath());
    datedcopies::DatedCopies dated(written, request.keep);
    BackupVerification verification(request.verify, name, log, stop);
    const BackupCheck check = dated.after(verification.check());
    if (!throughService)
        evidence.gbak = FindGbak();
    const bool made = throughService ? backupThroughService(name, written, check, log, stop, noteError)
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
        evidence.verificationProblem = verification.problem();
    }
    for (const QString& line : dated.finish(succeeded))
        log(line);
    return end();
}
