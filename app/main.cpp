#include "app/tfmain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TFMain mainWindow;
    mainWindow.show();
    return application.exec();
}
