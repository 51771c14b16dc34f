#pragma once

#include "dialogs/messagedialog.h"

#include <QList>
#include <QString>

// One button the message window can show: which bit asks for it, its caption, what it answers
// and the picture drawn on it (empty: none).
struct MessageButtonInfo {
    DialogButton button;
    QString caption;
    DialogResult result;
    QString glyph;
};

// The buttons asked for in a set, in the fixed order in which the window creates them, whatever
// the order of the bits. Abort, All, Help and Close produce no button.
QList<MessageButtonInfo> MessageButtonsInCreationOrder(DialogButtons set);

// What Enter answers for a set: the button that answers wanted when the set makes one, else the
// first button created, or None when there is no button.
DialogResult DefaultResultFor(DialogButtons set, DialogResult wanted = DialogResult::None);
