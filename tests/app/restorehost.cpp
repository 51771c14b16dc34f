// Runs one restore through the main window, every question answered as a user who goes on
// would, so that a test can kill the program in the middle of it:
//   gb_app_restorehost <database checked at the start, or ""> <database> <backup>
#include "tests/app/apptestsupport.h"
#include "window/tfmain.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char* argv[]) {
    IsolatedHome home;
    QApplication application(argc, argv);
    PrepareApplicationForTests();
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    WindowSession session(arguments.at(1), arguments.at(2), arguments.at(3), false);
    session.window.btnRestore->click();
    return 0;
}
