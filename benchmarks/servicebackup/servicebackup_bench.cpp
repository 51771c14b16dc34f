// Times a backup of a server's database streamed by the server's backup service to this
// computer (the service writes the backup on its standard output, this program stores what
// each query returns), with a chosen size for the replies, and prints the seconds.
//   servicebackup_bench <host/port:service_mgr> <database on the server> <output file>
//                       <reply bytes> [blocking factor]
// The administrator's password comes from the environment (ISC_PASSWORD), the user from
// ISC_USER (SYSDBA when unset): it is never on the command line.
#include "driver/fbclient.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <vector>

using namespace Firebird;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5 || arguments.size() > 6) {
        QTextStream(stderr)
            << "usage: servicebackup_bench <service manager> <database> <output> <reply bytes> "
               "[blocking factor]\n";
        return 2;
    }
    const QByteArray manager = arguments[1].toUtf8();
    const QByteArray database = arguments[2].toUtf8();
    const int replyBytes = qBound(1024, arguments[4].toInt(), 65535);
    const int factor = arguments.value(5).toInt();
    const QByteArray user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")).toUtf8();
    const QByteArray password = qEnvironmentVariable("ISC_PASSWORD").toUtf8();
    QFile output(arguments[3]);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << output.errorString() << '\n';
        return 1;
    }

    IMaster* master = fbclient::master();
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
        if (factor > 0)
            start->insertInt(&status, isc_spb_bkp_factor, factor);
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
