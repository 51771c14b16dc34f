#pragma once

#include "dialogs/messagedialog.h"

#include <QString>

// While it lives, the message window writes `caption` on `button` in place of its usual word:
// a choice that says what it does ("Mettre l'ancienne de côté et restaurer" rather than "Oui").
// The answer stays the button's own result.
class ButtonCaption {
public:
    ButtonCaption(DialogButton button, const QString& caption);
    ~ButtonCaption();
    ButtonCaption(const ButtonCaption&) = delete;
    ButtonCaption& operator=(const ButtonCaption&) = delete;

    // The caption the button shows now: the one in force, else `usual`.
    static QString of(DialogButton button, const QString& usual);

private:
    DialogButton m_button;
    QString m_previous;
    bool m_hadPrevious;
};
