// The services' own work, without any window, for the speed benchmark (not a test):
//   servicebackup_bench stream <host/port:service_mgr> <database on the server> <output file>
//                              <reply bytes>
//     a backup of a server's database streamed by the server's backup service to this computer
//     (the service writes the backup on its standard output, this program stores what each
//     query returns), with a chosen size for the replies;
//   servicebackup_bench backup <database> <backup file>
//   servicebackup_bench restore <backup file> <new database> <any database>
//     a backup or a restore by the in-process engine's services, timed once the engine has
//     started (a first attachment to a database), as in the window, whose engine is running
//     already when the user asks for a backup.
// Prints the seconds (for backup and restore, then the processor seconds of the process, all
// its threads, on Linux). The administrator's password comes from the environment (ISC_PASSWORD),
// the user from ISC_USER (SYSDBA when unset): never on the command line.
#include "driver/fbclient.h"
#include "driver/iberror.h"
#include "driver/ibservices.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Firebird;

namespace {

QByteArray userName() {
    return qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")).toUtf8();
}

// Starts the in-process engine the way the window's first check does: one attachment.
void startEngine(IMaster* master, ThrowStatusWrapper& status, const QString& database) {
    IXpbBuilder* params = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    params->insertString(&status, isc_dpb_user_name, userName().constData());
    IProvider* provider = master->getDispatcher();
    IAttachment* attachment = provider->attachDatabase(
        &status, database.toUtf8().constData(), params->getBufferLength(&status), params->getBuffer(&status));
    attachment->detach(&status);
    provider->release();
    params->dispose();
}

// Runs a backup or a restore by the in-process services, reading every verbose line as the
// window does; returns the seconds.
double runInProcess(bool backup, const QString& from, const QString& to) {
    TIBServices services;
    services.Params() << QStringLiteral("user_name=") + QString::fromUtf8(userName());
    QElapsedTimer clock;
    clock.start();
    services.Attach();
    if (backup) {
        BackupRequest request;
        request.databasePath = from;
        request.backupFile = to;
        services.StartBackup(request);
    } else {
        RestoreRequest request;
        request.backupFile = from;
        request.databasePath = to;
        request.options = 0;
        services.StartRestore(request);
    }
    QString line;
    while (services.nextLine(line)) {
    }
    services.Detach();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    IMaster* master = fbclient::master();
    if ((mode == QLatin1String("backup") && arguments.size() == 4) ||
        (mode == QLatin1String("restore") && arguments.size() == 5)) {
        ThrowStatusWrapper status(master->getStatus());
        try {
            startEngine(master, status, mode == QLatin1String("backup") ? arguments[2] : arguments[4]);
            const std::clock_t cpuAtStart = std::clock();
            const double seconds = runInProcess(mode == QLatin1String("backup"), arguments[2], arguments[3]);
            const double cpuSeconds = double(std::clock() - cpuAtStart) / CLOCKS_PER_SEC;
            QTextStream(stdout) << QString::number(seconds, 'f', 3) << ' '
                                << QString::number(cpuSeconds, 'f', 3) << '\n';
        } catch (const FbException& error) {
            char text[1024];
            master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
            QTextStream(stderr) << text << '\n';
            std::_Exit(1);
        } catch (const EIBError& error) {
            QTextStream(stderr) << error.Message() << '\n';
            std::_Exit(1);
        }
        // The engine's teardown at the end of a process that ran a service may crash: skipped.
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode != QLatin1String("stream") || arguments.size() != 6) {
        QTextStream(stderr)
            << "usage: servicebackup_bench stream <service manager> <database> <output> <reply bytes>"
               " | backup <database> <backup> | restore <backup> <new database> <any database>\n";
        return 2;
    }
    const QByteArray manager = arguments[2].toUtf8();
    const QByteArray database = arguments[3].toUtf8();
    const int replyBytes = qBound(1024, arguments[5].toInt(), 65535);
    const QByteArray user = userName();
    const QByteArray password = qEnvironmentVariable("ISC_PASSWORD").toUtf8();
    QFile output(arguments[4]);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << output.errorString() << '\n';
        return 1;
    }

    ThrowStatusWrapper status(master->getStatus());
    try {
        IXpbBuilder* attach =
            master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        attach->insertString(&status, isc_spb_user_name, user.constData());
        attach->insertString(&status, isc_spb_password, password.constData());
        IProvider* provider = master->getDispatcher();
        IService* service = provider->attachServiceManager(
            &status, manager.constData(), attach->getBufferLength(&status), attach->getBuffer(&status));
        provider->release();
        attach->dispose();

        QElapsedTimer clock;
        clock.start();
        IXpbBuilder* start =
            master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
        start->insertTag(&status, isc_action_svc_backup);
        start->insertString(&status, isc_spb_dbname, database.constData());
        start->insertString(&status, isc_spb_bkp_file, "stdout");
        service->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
        start->dispose();

        const unsigned char items[] = {isc_info_svc_to_eof};
        std::vector<unsigned char> reply(static_cast<size_t>(replyBytes));
        qint64 total = 0;
        for (;;) {
            service->query(&status, 0, nullptr, sizeof items, items, unsigned(reply.size()), reply.data());
            const unsigned char* at = reply.data();
            const unsigned char* end = reply.data() + reply.size();
            bool more = false;
            bool gotData = false;
            while (at < end && *at != isc_info_end) {
                const unsigned char tag = *at++;
                if (tag == isc_info_svc_to_eof && at + 2 <= end) {
                    const int length = at[0] | at[1] << 8;
                    at += 2;
                    if (length > 0) {
                        output.write(reinterpret_cast<const char*>(at), length);
                        total += length;
                        gotData = true;
                    }
                    at += length;
                } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready ||
                           tag == isc_info_svc_timeout) {
                    more = true;
                } else {
                    break;
                }
            }
            if (!gotData && !more)
                break;
        }
        output.close();
        service->detach(&status);
        QTextStream(stdout) << QString::number(clock.nsecsElapsed() / 1e9, 'f', 3) << ' ' << total << '\n';
    } catch (const FbException& error) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        QTextStream(stderr) << text << '\n';
        return 1;
    }
    return 0;
}
