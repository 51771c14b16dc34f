#include "app/unattendedoperation.h"

#include "app/automaticrun.h"
#include "app/commandlinelog.h"
#include "localdb/backupsource.h"
#include "ops/backupjob.h"
#include "ops/keepingsettings.h"
#include "ops/operationrun.h"
#include "ops/restorejob.h"
#include "ops/secondplacesettings.h"
#include "ops/verifyfilejob.h"
#include "platform/pathstyle.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The command line as the front end of a job.
class CommandLineReport : public OperationReport {
public:
    CommandLineReport(const std::function<void(const QString&)>& print, StopRequest* stop, bool detail,
                      bool setAside)
        : m_print(print), m_stop(stop), m_detail(detail), m_setAside(setAside) {}

    void line(const QString& text) override { m_print(text); }
    LogSink toolLog() override {
        if (m_detail)
            return LogSink(m_print);
        return LogSink([](const QString&) {});
    }
    void error(const QString& text) override { m_print(text); }
    // The command is the user's confirmation; nobody can agree to lose a file, though.
    Answer ask(const Question& question) override {
        switch (question.kind) {
        case Question::Kind::Backup:
            return question.warning.isEmpty() ? Answer::Yes : Answer::NobodyToAsk;
        case Question::Kind::Restore:
            return Answer::Yes;
        case Question::Kind::RestoreSettingAside:
            if (m_setAside)
                return Answer::Yes;
            m_print(
                QStringLiteral("Pour restaurer quand même, en gardant la base existante sous un autre nom, "
                               "ajoutez --mettre-de-cote."));
            return Answer::NobodyToAsk;
        }
        return Answer::NobodyToAsk;
    }
    StopRequest* stopRequest() override { return m_stop; }

private:
    const std::function<void(const QString&)>& m_print;
    StopRequest* m_stop;
    bool m_detail;
    bool m_setAside;
};

} // namespace

int runUnattendedOperation(const commandline::Request& request,
                           const std::function<void(const QString&)>& print, StopRequest* stop) {
    const bool backup = request.kind == commandline::Request::Backup;
    const bool verifyFile = request.kind == commandline::Request::VerifyFile;
    const QString operation = backup       ? QStringLiteral("Sauvegarde")
                              : verifyFile ? QStringLiteral("Vérification")
                                           : QStringLiteral("Restauration");
    print(commandline::datedLine(
        QDateTime::currentDateTime(),
        backup ? QStringLiteral("Sauvegarde de %1 dans %2").arg(request.database, request.backupFile)
        : verifyFile
            ? QStringLiteral("Vérification de %1").arg(request.backupFile)
            : QStringLiteral("Restauration de %1 dans %2").arg(request.backupFile, request.database)));
    CommandLineReport report(print, stop, request.detail, request.setAside);
    OperationResult result;
    if (verifyFile) {
        VerifyFileJob job;
        job.backupFile = request.backupFile;
        result = job.run(report);
    } else if (backup) {
        BackupJob job;
        job.database = request.database;
        job.backupFile = request.backupFile;
        job.verify = request.verify;
        job.onlyIfChanged = request.onlyIfChanged;
        job.keep.count = request.keep;
        job.whileInUse.retries = request.waitMinutes;
        job.whileInUse.pauseMs = 60 * 1000;
        job.keep.byCalendar = request.keepByCalendar;
        if (request.keepByCalendar)
            job.keep.calendar = keepingsettings::saved();
        // A folder named here is the user's word for it: whatever disk is there now.
        if (request.copyTo.isEmpty()) {
            job.copyTo = secondplacesettings::saved();
        } else {
            job.copyTo = secondplace::placeFor(request.copyTo);
            job.copyTo.volumeId.clear();
            job.copyTo.keep = secondplacesettings::saved().keep;
        }
        result = job.run(report);
    } else {
        RestoreJob job;
        job.database = request.database;
        job.backupFile = request.backupFile;
        // As the window decides after its check of the chosen database: the local services for a
        // database of this computer that opens, gbak (or a server's restore service) otherwise.
        // Without --mettre-de-cote an existing database is refused untouched: not even looked at.
        job.throughLocalServices =
            request.setAside &&
            platform::isLocalDatabasePath(request.database, platform::nativePathStyle()) &&
            QFileInfo(request.database).isFile() &&
            backupsource::problem(request.database, administratorParams()).isEmpty();
        job.copyHereFirst = secondplacesettings::holds(job.backupFile);
        result = job.run(report);
    }
    // A refusal ends before the job's own last line: said here.
    if (!result.begun && !result.outcomeLine.isEmpty())
        print(result.outcomeLine);
    // Before the dated last line, which ends the run's output in a log file.
    if (request.automatic)
        endAutomaticRun(request, result, print);
    print(commandline::datedLine(QDateTime::currentDateTime(),
                                 operation + QStringLiteral(" : ") + outcomeSummary(result)));
    return result.succeeded() ? commandline::Success : commandline::Failure;
}
