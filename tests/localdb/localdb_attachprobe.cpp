#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "localdb/tiblocaldbsupport.h"

#include <QCoreApplication>
#include <QTextStream>

// localdb_attachprobe <database path>: attaches through the local database
// support component, then prints the error (an empty line on success) and the
// FIREBIRD environment variable.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString path = application.arguments().value(1);
    TIBDatabase database;
    TIBLocalDBSupport support;
    support.setDatabase(&database);
    support.OnGetDatabaseName = [path](QString& name) { name = path; };
    QTextStream out(stdout);
    try {
        database.Open();
        out << '\n';
    } catch (const EIBError& error) {
        out << error.Message() << '\n';
    }
    out << qEnvironmentVariable("FIREBIRD") << '\n';
    return 0;
}
