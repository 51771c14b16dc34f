#include "app/gardebaseapplication.h"

#include "dialogs/messagedialog.h"
#include "driver/iberror.h"

#include <exception>

GardebaseApplication::GardebaseApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The menu entry's name: docks and task bars match the running window to it (the Wayland
    // application id), and so show the program's own name and icon.
    setDesktopFileName(QString::fromLatin1(DesktopFileName));
}

void ShowEscapedError(const QString& text) {
    MessageDialog(text, MessageKind::Error, buttons({Cancel}), QApplication::activeWindow(), BoldText);
}

bool GardebaseApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EIBError& error) {
        ShowEscapedError(error.Message());
    } catch (const std::exception& error) {
        ShowEscapedError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowEscapedError(QStringLiteral("Erreur inattendue."));
    }
    return false;
}
