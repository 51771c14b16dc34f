#include "dialogs/messagedialog.h"

#include "dialogs/normalpointer.h"

MessageDialogProc MessageDialogHandler;

DialogResult MessageDialog(const QString& text, MessageKind kind, DialogButtons buttons, QWidget* owner,
                           TextStyle style) {
    if (!MessageDialogHandler)
        return DialogResult::None;
    const NormalPointer pointer;
    return MessageDialogHandler(text, kind, buttons, owner, style);
}
