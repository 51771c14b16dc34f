// The timings of benchmarks/verification-cost and benchmarks/copy-speed (not a test), each in a
// process of its own; each prints the seconds (and, for a job, the seconds of its verification):
//   verification_bench job <database> <backup file> verify|plain
//     the backup job as the window and the command line run it, with or without "Vérifier la
//     sauvegarde"; with it, the verification's own time follows the job's;
//   verification_bench verify <backup file>
//     the verification alone on a backup (its test restore, the database checked online, its
//     rows counted);
//   verification_bench restore <backup file> <new database>
//     the in-process engine's restore service alone, into a new file, reading every line;
//   verification_bench copy <backup file> <folder>
//     the copy of a backup and its record to a second place, read back and proven;
//   verification_bench record <backup file>
//     writes the record a backup has beside it (its size and SHA-256), for copy.
// The engine is started before the clock for a job, as in the window, whose engine runs
// already when the user asks for a backup. The user is ISC_USER (SYSDBA when unset).
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "driver/ibtransaction.h"
#include "localdb/childrestore.h"
#include "localdb/restoretarget.h"
#include "localdb/servicerunner.h"
#include "ops/backupjob.h"
#include "ops/backuprecord.h"
#include "ops/backupverification.h"
#include "ops/secondplacecopy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

QString userName() {
    return qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
}

double secondsOf(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e9;
}

// Says nothing and answers yes; notes when the verification begins, and when the job's next
// line after it comes, so that the verification's own time is known.
class SilentReport : public OperationReport {
public:
    explicit SilentReport(const QElapsedTimer& clock) : m_clock(clock) {}
    void line(const QString& text) override {
        if (m_verifyStart >= 0 && m_verifyEnd < 0 && !text.startsWith(QStringLiteral("Vérification")))
            m_verifyEnd = secondsOf(m_clock);
    }
    LogSink toolLog() override {
        return LogSink([](const QString&) {});
    }
    void error(const QString& text) override { QTextStream(stderr) << text << '\n'; }
    Answer ask(const Question&) override { return Answer::Yes; }
    void verificationBegins(int) override { m_verifyStart = secondsOf(m_clock); }

    double verificationSeconds() const { return m_verifyEnd >= 0 ? m_verifyEnd - m_verifyStart : -1; }

private:
    const QElapsedTimer& m_clock;
    double m_verifyStart = -1;
    double m_verifyEnd = -1;
};

void startEngine(const QString& database) {
    TIBDatabase connection;
    TIBTransaction transaction;
    connection.setDefaultTransaction(&transaction);
    connection.setDatabaseName(database);
    connection.Params() << QStringLiteral("user_name=") + userName();
    connection.Open();
    connection.Close();
}

double wholeBackup(const QString& database, const QString& backupFile, bool verify, double* verification) {
    BackupJob job;
    job.database = database;
    job.backupFile = backupFile;
    job.verify = verify;
    job.keep = datedcopies::Keeping();
    QElapsedTimer clock;
    SilentReport report(clock);
    clock.start();
    const OperationResult result = job.run(report);
    const double seconds = secondsOf(clock);
    if (!result.succeeded()) {
        QTextStream(stderr) << result.outcomeLine << '\n';
        return -1;
    }
    *verification = report.verificationSeconds();
    return seconds;
}

double verifyAlone(const QString& backupFile) {
    QElapsedTimer clock;
    clock.start();
    backupverification::Findings findings;
    const QString problem = backupverification::verify(backupFile, std::nullopt, nullptr, {}, &findings);
    const double seconds = secondsOf(clock);
    if (!problem.isEmpty() || !findings.online || !findings.counted) {
        QTextStream(stderr) << "verification failed: " << problem << '\n';
        return -1;
    }
    return seconds;
}

double bareRestore(const QString& backupFile, const QString& database) {
    QElapsedTimer clock;
    clock.start();
    TIBServices services;
    services.Params() << QStringLiteral("user_name=") + userName();
    services.Attach();
    RestoreRequest request;
    request.backupFile = backupFile;
    request.databasePath = database;
    services.StartRestore(request);
    QString line;
    while (services.nextLine(line)) {
    }
    services.Detach();
    return secondsOf(clock);
}

double secondPlaceCopy(const QString& backupFile, const QString& folder) {
    const secondplace::Place place = secondplace::placeFor(folder);
    QElapsedTimer clock;
    clock.start();
    const secondplacecopy::Result result =
        secondplacecopy::copy(backupFile, place, true, nullptr, [](const QString&) {});
    const double seconds = secondsOf(clock);
    if (!result.copied) {
        QTextStream(stderr) << "copy failed: " << result.summary << '\n';
        return -1;
    }
    return seconds;
}

double writeRecord(const QString& backupFile) {
    QElapsedTimer clock;
    clock.start();
    backuprecord::Record record;
    record.made = QDateTime::currentDateTime();
    record.database = QStringLiteral("famille.fdb");
    record.way = QStringLiteral("services");
    record.size = QFileInfo(backupFile).size();
    QString problem;
    record.sha256 = backuprecord::sha256Of(backupFile, &problem);
    if (problem.isEmpty())
        problem = backuprecord::write(backupFile, record);
    if (!problem.isEmpty()) {
        QTextStream(stderr) << problem << '\n';
        return -1;
    }
    return secondsOf(clock);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    double seconds = -1;
    double verification = -1;
    try {
        if (mode == QLatin1String("job") && arguments.size() == 5) {
            startEngine(arguments[2]);
            seconds = wholeBackup(arguments[2], arguments[3], arguments[4] == QLatin1String("verify"),
                                  &verification);
        } else if (mode == QLatin1String("verify") && arguments.size() >= 3) {
            seconds = verifyAlone(arguments[2]);
        } else if (mode == QLatin1String("restore") && arguments.size() == 4) {
            seconds = bareRestore(arguments[2], arguments[3]);
        } else if (mode == QLatin1String("copy") && arguments.size() == 4) {
            seconds = secondPlaceCopy(arguments[2], arguments[3]);
        } else if (mode == QLatin1String("record") && arguments.size() == 3) {
            seconds = writeRecord(arguments[2]);
        } else {
            QTextStream(stderr) << "usage: verification_bench job <database> <backup> verify|plain"
                                   " | verify <backup> | restore <backup> <database>"
                                   " | copy <backup> <folder> | record <backup>\n";
            return 2;
        }
    } catch (const EIBError& error) {
        QTextStream(stderr) << error.Message() << '\n';
        seconds = -1;
    }
    if (seconds >= 0) {
        QTextStream out(stdout);
        out << QString::number(seconds, 'f', 4);
        if (verification >= 0)
            out << ' ' << QString::number(verification, 'f', 4);
        out << '\n';
    }
    // The engine's teardown at the end of a process that ran a service may crash: skipped.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(seconds >= 0 ? 0 : 1);
}
