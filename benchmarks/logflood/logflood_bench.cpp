// Times a child that writes many lines, taken into the main window's log through the command
// runner, as during a verbose gbak run of a big database. Not a test.
//   logflood_bench print <count>   the stand-in gbak: writes <count> lines like gbak's verbose ones
//   logflood_bench window <count>  runs the stand-in into the window's log; prints the seconds
// The stand-in is this same program.
#include "ops/runcommand.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextStream>

#include <cstdio>

namespace {

int printLines(long count) {
    for (long i = 0; i < count; ++i)
        std::printf("gbak:    writing data for table INDIVIDU_%06ld\n", i);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const long count = argc > 2 ? std::atol(argv[2]) : 0;
    if (mode == QLatin1String("print"))
        return printLines(count);
    if (mode != QLatin1String("window")) {
        std::fputs("usage: logflood_bench print|window <count>\n", stderr);
        return 2;
    }

    QApplication application(argc, argv);
    TFMain window;
    window.show();
    window.MemoInfos->clear();

    QElapsedTimer clock;
    clock.start();
    const bool ok =
        RunCommand(QApplication::applicationFilePath(), {QStringLiteral("print"), QString::number(count)},
                   QStringLiteral("\"gbak\""), QString(), window.logSink());
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!ok || !window.MemoInfos->toPlainText().endsWith(
                   QStringLiteral("INDIVIDU_%1").arg(count - 1, 6, 10, QLatin1Char('0')))) {
        QTextStream(stderr) << "the log does not end with the last line\n";
        return 1;
    }
    QTextStream(stdout) << QString::number(seconds, 'f', 3) << '\n';
    window.hide();
    return 0;
}
