#pragma once

#include <QString>

class TFMain;

// The two buttons under the log: save the whole log as a UTF-8 text file, copy it to the
// clipboard. The whole log is every line since it was last cleared, also those the window no
// longer shows. Both are controls of the window like the others: the operation lock disables
// them while an operation runs (the save dialog would hold the operation's end).
class LogActions {
public:
    static inline const QString SaveCaption = QStringLiteral("&Enregistrer le journal...");
    static inline const QString CopyCaption = QStringLiteral("Co&pier");

    // Shortcuts, tooltips, accessible names and the click handlers of the window's two buttons.
    static void equip(TFMain& window);

    // Every line of the log since it was last cleared, joined by line feeds.
    static QString wholeLog(TFMain& window);
    // Asks where to save the log and writes it there; an existing file is replaced only by a
    // complete one. False when nothing was written (cancelled, or failed with a message).
    static bool save(TFMain& window);
    // Writes the whole log to file, or says in a message why it could not.
    static bool saveAs(TFMain& window, const QString& file);
    // Writes the whole log to file, each line ended; the error text on failure, else empty.
    static QString saveTo(TFMain& window, const QString& file);
    static void copy(TFMain& window);
};
