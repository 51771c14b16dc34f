// Runs one child through the command runner and echoes its lines on standard output, so that a
// test can kill this program while its child runs.
//   gb_ops_runnerhost <program> [arguments...]
#include "ops/runcommand.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return 2;
    QTextStream out(stdout);
    const bool ok = RunCommand(arguments.at(1), arguments.mid(2), arguments.at(1), QString(),
                               [&out](const QString& line) { out << line << Qt::endl; });
    return ok ? 0 : 1;
}
