// The least a Qt program does to put a window on screen: the yardstick for the program's own
// start (run by benchmarks/mainwin-speed, which waits for the window to appear).
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenêtre minimale"));
    window.resize(650, 488);
    window.show();
    return application.exec();
}
