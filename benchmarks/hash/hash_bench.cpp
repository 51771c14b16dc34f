// Hashes a file as a backup's record does (streamed, never the whole file in memory) and prints
// the seconds it took and the SHA-256, for benchmarks/hash-speed.
//   hash_bench FILE
#include "ops/backuprecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: hash_bench FILE\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QString problem;
    const QString sha256 = backuprecord::sha256Of(arguments.at(1), &problem);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (sha256.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%.4f %s\n", seconds, sha256.toLatin1().constData());
    return 0;
}
