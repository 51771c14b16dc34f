#include "app/commandlinemain.h"

#include "app/automaticrun.h"
#include "app/commandline.h"
#include "app/desktopnotification.h"
#include "app/loginreminderrun.h"
#include "app/terminationsignals.h"
#include "app/unattendedoperation.h"
#include "driver/fbclient.h"
#include "driver/iberror.h"
#include "localdb/stoprequest.h"
#include "ops/outcomeline.h"
#include "platform/versionsupport.h"
#include "resources/u_restorestrings.h"
#include "settings/admincredentials.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

// The engine's and gbak's lines may carry Windows line ends: one line of output each.
void printLine(const QString& line) {
    write(stdout, QString(line).remove(QLatin1Char('\r')));
}

QString versionText() {
    const TVersionInfo& version = TVersionInfo::instance();
    return version.hasBuildInformation() ? QStringLiteral("Gardebase version ") + ReadProgramVersion()
                                         : QStringLiteral("Gardebase : version inconnue (aucune "
                                                          "information de compilation).");
}

int runOperation(const commandline::Request& request) {
    // The session's request to end (SIGTERM, SIGINT) stops the operation as the window's
    // "Arrêter" would: the temporary file goes, the previous backup or database stays.
    StopRequest stop;
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &stop, &StopRequest::raise);
    termination.keepFromOtherThreads();
    // The client library puts its own handlers in place of these at its first attachment, and
    // until the watch took them back a request to end would shut the engine down under the
    // backup. Made to do it now, they are taken back before the backup begins.
    fbclient::letClientInstallSignalHandlers();
    termination.reclaim();
    // Read once now, so that the operation does not wait for the credential store. After the
    // requests to end are kept from other threads: the store's own thread (D-Bus) must not be
    // one where a request can land while the client library's handler is in place.
    LoadAdminCredentials();
    QString escaped;
    try {
        return runUnattendedOperation(request, printLine, &stop);
    } catch (const EIBError& error) {
        escaped = error.Message();
    } catch (const std::exception& error) {
        escaped = QString::fromLocal8Bit(error.what());
    }
    printLine(escaped);
    printLine(request.kind == commandline::Request::Backup
                  ? QStringLiteral("Erreurs au cours de la sauvegarde.")
              : request.kind == commandline::Request::VerifyFile
                  ? QStringLiteral("Erreurs au cours de la vérification.")
                  : u_restorestrings::rb_errors_while_restoring);
    if (request.automatic) {
        OperationResult failed;
        failed.reason = escaped;
        failed.outcomeLine = outcomeline::failure(escaped);
        endAutomaticRun(request, failed, printLine);
    }
    return commandline::Failure;
}

// Whether the run may show a notification: the automatic backup's, and the check at login.
bool mayNotify(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automatique") == 0 || std::strcmp(argv[i], "--rappel") == 0)
            return true;
    }
    return false;
}

} // namespace

int RunCommandLine(int argc, char* argv[]) {
    // No QApplication where a notification does not need one: nothing here may need a display.
    const std::unique_ptr<QCoreApplication> application =
        desktopnotification::commandLineApplication(argc, argv, mayNotify(argc, argv));
    const commandline::Request request = commandline::parse(QCoreApplication::arguments().mid(1));
    switch (request.kind) {
    case commandline::Request::Help:
        write(stdout, commandline::helpText());
        return commandline::Success;
    case commandline::Request::Version:
        write(stdout, versionText());
        return commandline::Success;
    case commandline::Request::BadArgumentsGiven:
    case commandline::Request::Window:
        write(stderr, request.problem);
        return commandline::BadArguments;
    case commandline::Request::Reminder:
        return runLoginReminder(printLine);
    case commandline::Request::Backup:
    case commandline::Request::Restore:
    case commandline::Request::VerifyFile:
        break;
    }
    return runOperation(request);
}
