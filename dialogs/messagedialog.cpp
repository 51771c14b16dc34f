#include "dialogs/messagedialog.h"

#include "dialogs/dialogtime.h"
#include "dialogs/normalpointer.h"
#include "dialogs/working.h"

MessageDialogProc MessageDialogHandler;

DialogResult MessageDialog(const QString& text, MessageKind kind, DialogButtons buttons, QWidget* owner,
                           const MessageOptions& options) {
    if (!MessageDialogHandler)
        return DialogResult::None;
    // The working window goes first, and its busy pointer with it, as the message window does:
    // otherwise it would take back the normal pointer shown for the message.
    HideWorking();
    const NormalPointer pointer;
    const DialogTime answering;
    return MessageDialogHandler(text, kind, buttons, owner, options);
}
