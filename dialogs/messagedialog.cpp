#include "dialogs/messagedialog.h"

MessageDialogProc MessageDialogHandler;

DialogResult MessageDialog(const QString& text, MessageKind kind, DialogButtons buttons, QWidget* owner,
                           TextStyle style) {
    if (!MessageDialogHandler)
        return DialogResult::None;
    return MessageDialogHandler(text, kind, buttons, owner, style);
}
