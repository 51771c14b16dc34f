#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>

class QWidget;

// What a message is about: decides the picture at the left of the window and its caption.
// Any value other than Warning, Information and Confirmation is shown as an Error.
enum class MessageKind : quint8 { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };

// The buttons a caller may ask for; each is one bit of DialogButtons.
enum DialogButton { Yes = 0, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help, Close };
using DialogButtons = quint16;

constexpr DialogButtons buttons(std::initializer_list<DialogButton> list) {
    DialogButtons set = 0;
    for (const DialogButton b : list)
        set = static_cast<DialogButtons>(set | (1u << static_cast<unsigned>(b)));
    return set;
}

// What closed the window. Confirmations go on only on Yes.
enum class DialogResult : quint16 {
    None = 0,
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10,
    Close = 11
};

// Font style of the message text: one bit per TextStyleBit.
enum TextStyleBit { Bold = 0, Italic, Underline, StrikeOut };
using TextStyle = quint8;
inline constexpr TextStyle BoldText = 1;

// How a message is shown beyond its kind and its buttons. A TextStyle alone makes the plain look,
// and a handler that only cares for the style may take it as a TextStyle.
struct MessageOptions {
    TextStyle style = 0;
    // The button that starts with the focus and that Enter answers; None: the first one created.
    // A question whose careful answer is "Non" starts there.
    DialogResult defaultAnswer = DialogResult::None;
    // The text's first paragraph (up to its first blank line) warns about what the rest asks:
    // it is set apart from the rest, so that it is read before the question is answered.
    bool warningFirst = false;

    constexpr MessageOptions(TextStyle textStyle = 0) : style(textStyle) {}
    constexpr operator TextStyle() const { return style; }
};

using MessageDialogProc =
    std::function<DialogResult(const QString&, MessageKind, DialogButtons, QWidget*, const MessageOptions&)>;

// The slot that shows messages. Code without windows reports through it; start-up installs the
// message window (InstallMessageDialogHandlers), tests install a recorder.
extern MessageDialogProc MessageDialogHandler;

// Shows the message through MessageDialogHandler and blocks until it is answered.
// Without a handler nothing is shown and the answer is DialogResult::None.
DialogResult MessageDialog(const QString& text, MessageKind kind, DialogButtons buttons, QWidget* owner,
                           const MessageOptions& options);

// Installs the message window and the working window in their slots. Called once at start-up,
// before any window exists.
void InstallMessageDialogHandlers();
