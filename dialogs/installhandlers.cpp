#include "dialogs/messagedialog.h"
#include "dialogs/working.h"

void InstallMessageDialogHandlers() {
    ShowWorkingHandler = ShowWorking;
    HideWorkingHandler = HideWorking;
}
