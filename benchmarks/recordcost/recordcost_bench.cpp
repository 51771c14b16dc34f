// The four timings of benchmarks/record-cost (not a test), each in a process of its own:
//   recordcost_bench job <database> <backup file>
//     the whole backup as the program makes it (the backup job, without verification or dated
//     copies), with its record; prints the seconds, the SHA-256 its record holds, and the seconds
//     from the service's last line to the job's end (what the job does once the backup is
//     written: the hash's end, the backup put in place, its record);
//   recordcost_bench bare <database> <backup file>
//     the in-process engine's backup service alone, into the file, with no record; prints the
//     seconds;
//   recordcost_bench record <backup file> <database>
//     the record's step as it was before the hash was taken while the backup is written: the
//     backup read again for its SHA-256 and the record written beside it; prints the seconds and
//     the SHA-256;
//   recordcost_bench count <database> <backup file, unused>
//     what a verified backup reads of the database before it starts, now that the rows' counts
//     come from the backup's own lines (within the job's time): its tables and its engine;
//     prints the seconds.
// The engine is started before the clock (one attachment), as in the window, whose engine runs
// already when the user asks for a backup. The user is ISC_USER (SYSDBA when unset).
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "driver/ibtransaction.h"
#include "ops/backupjob.h"
#include "ops/backuprecord.h"
#include "ops/backupverification.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

QString userName() {
    return qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
}

// Says nothing and answers yes: only the job's own work is timed. Its errors go to the
// standard error, for a run that fails.
class SilentReport : public OperationReport {
public:
    SilentReport() { m_clock.start(); }
    void line(const QString&) override {}
    LogSink toolLog() override {
        return LogSink([this](const QString&) { m_lastToolLine = m_clock.nsecsElapsed(); });
    }
    // Seconds since the tools' last line.
    double sinceLastToolLine() const { return double(m_clock.nsecsElapsed() - m_lastToolLine) / 1e9; }
    void error(const QString& text) override { QTextStream(stderr) << text << '\n'; }
    Answer ask(const Question&) override { return Answer::Yes; }

private:
    QElapsedTimer m_clock;
    qint64 m_lastToolLine = 0;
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

// The backup job as the window and the command line run it; the seconds, or a negative number.
double wholeBackup(const QString& database, const QString& backupFile, double* afterService) {
    BackupJob job;
    job.database = database;
    job.backupFile = backupFile;
    job.verify = false;
    job.keep = datedcopies::Keeping();
    SilentReport report;
    QElapsedTimer clock;
    clock.start();
    const OperationResult result = job.run(report);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    *afterService = report.sinceLastToolLine();
    if (!result.succeeded()) {
        QTextStream(stderr) << result.outcomeLine << '\n';
        return -1;
    }
    return seconds;
}

// The service alone, reading every verbose line as the job does.
double bareBackup(const QString& database, const QString& backupFile) {
    TIBServices services;
    services.Params() << QStringLiteral("user_name=") + userName();
    QElapsedTimer clock;
    clock.start();
    services.Attach();
    BackupRequest request;
    request.databasePath = database;
    request.backupFile = backupFile;
    services.StartBackup(request);
    QString line;
    while (services.nextLine(line)) {
    }
    services.Detach();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The record step as a backup takes it once the backup is in place (the hash read while the
// event loop turns, then the record written in one step).
double recordStep(const QString& backupFile, const QString& database, QString* sha256) {
    QElapsedTimer clock;
    clock.start();
    backuprecord::Record record;
    record.made = QDateTime::currentDateTime();
    record.database = database;
    record.way = QStringLiteral("services");
    record.size = QFileInfo(backupFile).size();
    QString problem;
    record.sha256 = backuprecord::sha256Meanwhile(backupFile, &problem);
    if (problem.isEmpty())
        problem = backuprecord::write(backupFile, record);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!problem.isEmpty()) {
        QTextStream(stderr) << problem << '\n';
        return -1;
    }
    *sha256 = record.sha256;
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    if (arguments.size() != 4 || (mode != QLatin1String("job") && mode != QLatin1String("bare") &&
                                  mode != QLatin1String("record") && mode != QLatin1String("count"))) {
        QTextStream(stderr) << "usage: recordcost_bench job <database> <backup> | bare <database> <backup>"
                               " | record <backup> <database> | count <database> <backup>\n";
        return 2;
    }
    double seconds = -1;
    double afterService = -1;
    QString sha256;
    try {
        if (mode == QLatin1String("record")) {
            seconds = recordStep(arguments[2], arguments[3], &sha256);
        } else {
            startEngine(arguments[2]);
            if (mode == QLatin1String("bare")) {
                seconds = bareBackup(arguments[2], arguments[3]);
            } else if (mode == QLatin1String("count")) {
                QElapsedTimer clock;
                clock.start();
                backupverification::RowCounts counts;
                const QString problem = backupverification::listTables(
                    arguments[2], qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")),
                    qEnvironmentVariable("ISC_PASSWORD"), counts);
                seconds = double(clock.nsecsElapsed()) / 1e9;
                if (!problem.isEmpty() || counts.isEmpty()) {
                    QTextStream(stderr) << "the tables could not be read: " << problem << '\n';
                    seconds = -1;
                }
            } else {
                seconds = wholeBackup(arguments[2], arguments[3], &afterService);
                if (seconds >= 0) {
                    const backuprecord::ReadResult read = backuprecord::read(arguments[3]);
                    if (!read.record) {
                        QTextStream(stderr) << "no record beside the backup: " << read.problem << '\n';
                        seconds = -1;
                    } else {
                        sha256 = read.record->sha256;
                    }
                }
            }
        }
    } catch (const EIBError& error) {
        QTextStream(stderr) << error.Message() << '\n';
        seconds = -1;
    }
    if (seconds >= 0)
        QTextStream(stdout) << QString::number(seconds, 'f', 4) << (sha256.isEmpty() ? "" : " ") << sha256
                            << (afterService < 0 ? QString()
                                                 : QLatin1Char(' ') + QString::number(afterService, 'f', 4))
                            << '\n';
    // The engine's teardown at the end of a process that ran a service may crash: skipped.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(seconds >= 0 ? 0 : 1);
}
