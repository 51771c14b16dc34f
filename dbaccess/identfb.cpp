#include "dbaccess/identfb.h"

#include "dbaccess/fblogindlg.h"
#include "dialogs/normalpointer.h"
#include "text/trimmedtext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <memory>

namespace {

// The owner, else the active window, else the program's main window.
QWidget* referenceWindow(QWidget* owner) {
    if (owner)
        return owner->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate->isVisible() && candidate->windowType() == Qt::Window)
            return candidate;
    return nullptr;
}

void placeOnReference(TFBLoginDlg& dialog, QWidget* reference) {
    // Before it is shown the window has no frame yet: count the reference's decorations for it.
    const QSize decorations = reference->frameGeometry().size() - reference->size();
    // Centred on the reference, the window lies on the reference's monitor.
    QScreen* screen = QGuiApplication::screenAt(reference->frameGeometry().center());
    if (!screen)
        screen = reference->screen();
    dialog.move(LoginDialogPosition(reference->mapToGlobal(QPoint(0, 0)), reference->frameGeometry().size(),
                                    dialog.size() + decorations, screen->availableGeometry()));
}

} // namespace

QPoint LoginDialogPosition(QPoint referenceClientOrigin, QSize referenceSize, QSize dialogSize,
                           const QRect& workArea) {
    // Integer division truncates toward zero, also for a reference smaller than the window.
    int left = referenceClientOrigin.x() + (referenceSize.width() - dialogSize.width()) / 2;
    int top = referenceClientOrigin.y() + (referenceSize.height() - dialogSize.height()) / 2;
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    if (top + dialogSize.height() > workBottom)
        top = workBottom - dialogSize.height();
    if (top < workArea.y())
        top = workArea.y();
    if (left + dialogSize.width() > workRight)
        left = workRight - dialogSize.width();
    if (left < workArea.x())
        left = workArea.x();
    return {left, top};
}

bool ShowLoginDialog(const QString& databaseName, QString& userName, QString& password, QString& role,
                     QWidget* owner) {
    QWidget* reference = referenceWindow(owner);
    auto dialog = std::make_unique<TFBLoginDlg>(reference);
    dialog->DatabaseName->setText(databaseName);
    dialog->DatabaseName->adjustSize();
    dialog->UserName->setText(userName);
    dialog->Password->setText(password);
    dialog->RoleName->setText(role);
    if (userName.isEmpty())
        dialog->UserName->setFocus();

    // A long database name widens the window so that it stays readable.
    const QLabel* name = dialog->DatabaseName;
    const int overflow = dialog->Panel->width() - (name->x() + name->width() + 2);
    if (overflow < 0)
        dialog->setFixedSize(dialog->width() - overflow, dialog->height());

    if (reference)
        placeOnReference(*dialog, reference);

    int answer = QDialog::Rejected;
    {
        const NormalPointer pointer;
        answer = dialog->exec();
    }
    if (answer != QDialog::Accepted)
        return false;
    userName = TrimmedText(dialog->UserName->text());
    password = TrimmedText(dialog->Password->text());
    role = TrimmedText(dialog->RoleName->text());
    return true;
}
