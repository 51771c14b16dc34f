// gardebase-restore <backup file> <database>: restores a backup into a new database through
// the in-process engine's restore service and writes the service's lines on standard output.
// Errors go to standard error and end with status 1.
//
// The window runs its restores on this computer in this separate process because the engine
// offers no way to stop a running restore service: a restore the user stops is ended by ending
// this process, and the partial database it leaves is removed by the window.
#include "driver/iberror.h"
#include "driver/ibservices.h"
#include "driver/standardinput.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    EnsureStandardInputIsNull();
    const QStringList arguments = application.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() != 3) {
        err << "usage: gardebase-restore <backup file> <database>\n";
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
        return 1;
    }
    return 0;
}
