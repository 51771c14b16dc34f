/*
 * Sets up the main window's object name, its starting size and a title carrying the program's
 * version.
 */
#include "app/tfmain.h"

#include "app/versionsupport.h"
#include "dialogs/formatargs.h"
#include "resources/u_restorestrings.h"

TFMain::TFMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FMain"));
    resize(650, 488);
    setWindowTitle(FormatArgs(u_restorestrings::rb_caption, {ReadProgramVersion()}));
}
