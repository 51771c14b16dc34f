/*
 * Turns a set of button bits into the ordered list of buttons to create, and picks from that same
 * list the answer Enter gives. Captions pass through ButtonCaption, so a replacement in force
 * changes the word shown but neither the result nor the order.
 */
#include "dialogs/buttontable.h"

#include "dialogs/buttoncaption.h"
#include "dialogs/unite_messages.h"

#include <array>

using namespace unite_messages;

QList<MessageButtonInfo> MessageButtonsInCreationOrder(DialogButtons set) {
    // Affirmative answers first, then the negative ones, then the rest.
    const std::array<MessageButtonInfo, 8> table{{
        {Yes, gs_yes, DialogResult::Yes, QStringLiteral("tfwok")},
        {YesToAll, gs_yestoall, DialogResult::YesToAll, QStringLiteral("tfwok")},
        {No, gs_no, DialogResult::No, QStringLiteral("tfwcancel")},
        {NoToAll, gs_notoall, DialogResult::NoToAll, QStringLiteral("tfwcancel")},
        {OK, gs_ok, DialogResult::OK, QStringLiteral("tfwok")},
        {Cancel, gs_cancel, DialogResult::Cancel, QStringLiteral("tfwcancel")},
        {Ignore, gs_ignore, DialogResult::Ignore, QString()},
        {Retry, gs_retry, DialogResult::Retry, QStringLiteral("tfwrefresh")},
    }};
    QList<MessageButtonInfo> chosen;
    // The table's order decides, not the caller's: buttons({Cancel, Yes}) is 8 + 1 = 9 and gives
    // Yes, then Cancel.
    for (const MessageButtonInfo& info : table)
        if (set & buttons({info.button}))
            chosen.append(
                {info.button, ButtonCaption::of(info.button, info.caption), info.result, info.glyph});
    return chosen;
}

DialogResult DefaultResultFor(DialogButtons set, DialogResult wanted) {
    const QList<MessageButtonInfo> chosen = MessageButtonsInCreationOrder(set);
    for (const MessageButtonInfo& info : chosen)
        if (wanted != DialogResult::None && info.result == wanted)
            return wanted;
    // Reached when wanted is None or no button answers it: wanting No from {OK, Cancel} gives OK,
    // and a set holding only Help gives None.
    return chosen.isEmpty() ? DialogResult::None : chosen.first().result;
}
