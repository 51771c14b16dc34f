/*
 * Connects the message and working-window slots; before this runs, MessageDialog answers None.
 */
#include "dialogs/messagedialog.h"
#include "dialogs/tfmsg.h"
#include "dialogs/working.h"

void InstallMessageDialogHandlers() {
    MessageDialogHandler = ShowMessageWindow;
    ShowWorkingHandler = ShowWorking;
    HideWorkingHandler = HideWorking;
}
