// gardebase-restore <backup file> <database>: restores a backup into a new database through
// the in-process engine's restore service and writes the service's lines on standard output.
// Errors go to standard error and end with status 1.
//
// The window runs its restores on this computer in this separate process because the engine
// offers no way to stop a running restore service: a restore the user stops is ended by ending
// this process, and the partial database it leaves is removed by the window.
#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "driver/icusearch.h"
#include "driver/standardinput.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {
// The engine's own teardown at the end of a process that ran a service can crash (seen with
// fbsvcmgr as well), which the window would take for a failed restore: once everything is
// written, the helper ends at once with its status, skipping that teardown.
[[noreturn]] void endWith(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    EnsureStandardInputIsNull();
    // The restore's new database is the engine's first attachment in this process.
    ShortenEngineIcuSearch();
    const QStringList arguments = application.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() != 3) {
        err << QStringLiteral("Utilisation : gardebase-restore <fichier de sauvegarde> <base de données>\n"
                              "Programme interne de Gardebase, lancé par lui pour restaurer une "
                              "sauvegarde : il ne s'utilise pas seul.\n");
        return 2;
    }
    try {
        TIBServices services;
        // In-process, the engine asks for no password.
        services.Params() << QStringLiteral("user_name=SYSDBA");
        services.Attach();
        RestoreRequest request;
        request.backupFile = arguments[1];
        request.databasePath = arguments[2];
        services.StartRestore(request);
        QString line;
        while (services.nextLine(line)) {
            out << line << '\n';
            out.flush();
        }
        services.Detach();
    } catch (const EIBError& error) {
        err << error.Message();
        err.flush();
        endWith(1);
    }
    out.flush();
    endWith(0);
}
