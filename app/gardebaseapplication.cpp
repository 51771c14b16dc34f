#include "app/gardebaseapplication.h"

#include "dialogs/messagedialog.h"
#include "driver/iberror.h"

#include <exception>

GardebaseApplication::GardebaseApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
