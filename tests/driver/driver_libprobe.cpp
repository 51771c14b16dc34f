#include "driver/fbclient.h"

#include <QCoreApplication>
#include <QTextStream>

// Prints the client library the driver would load from where this program lies.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream(stdout) << fbclient::libraryFileToLoad() << '\n';
    return 0;
}
