/*
 * Keeps one table of replacement captions, which each ButtonCaption changes on construction and
 * puts back on destruction.
 */
#include "dialogs/buttoncaption.h"

#include <QHash>

namespace {

// Messages are shown on the GUI thread only.
QHash<int, QString>& captions() {
    static QHash<int, QString> table;
    return table;
}

} // namespace

// The initialisers read the old entry before the body overwrites it; nested objects must therefore
// end in reverse order.
ButtonCaption::ButtonCaption(DialogButton button, const QString& caption)
    : m_button(button), m_previous(captions().value(button)), m_hadPrevious(captions().contains(button)) {
    captions().insert(button, caption);
}

ButtonCaption::~ButtonCaption() {
    // Removing the entry, rather than storing an empty caption, lets of() fall back to the usual
    // word.
    if (m_hadPrevious)
        captions().insert(m_button, m_previous);
    else
        captions().remove(m_button);
}

QString ButtonCaption::of(DialogButton button, const QString& usual) {
    return captions().value(button, usual);
}
