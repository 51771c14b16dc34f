#pragma once

#include "dialogs/messagedialog.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

#include <functional>

// Answers messages without a person: while it lives it is MessageDialogHandler, records every
// message and answers from its queue, or with the first button the window would create when the
// queue is empty (what lets a flow go on, even where the window would start on "Non"). The previous handler
// comes back when it is destroyed.
class MessageRecorder {
public:
    struct Message {
        QString text;
        MessageKind kind;
        DialogButtons buttons;
        QPointer<QWidget> owner;
        TextStyle style;
        // The pointer over the program's windows as the message showed.
        Qt::CursorShape pointer;
        // The answer the window starts on (None: its first button) and whether the text's
        // first paragraph is set apart as a warning.
        DialogResult defaultAnswer;
        bool warningFirst;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Queues the answer to the next message not yet answered.
    void answer(DialogResult result);

    const QList<Message>& messages() const { return m_messages; }
    int count() const { return static_cast<int>(m_messages.size()); }
    const Message& last() const { return m_messages.last(); }
    void clear() { m_messages.clear(); }

    // Called with each message before it is answered: what a person does meanwhile.
    std::function<void(const Message&)> whileShown;

private:
    DialogResult record(const QString& text, MessageKind kind, DialogButtons buttons, QWidget* owner,
                        const MessageOptions& options);

    MessageDialogProc m_previous;
    QList<Message> m_messages;
    QQueue<DialogResult> m_answers;
};

// For tests that want the real message window: once the event loop runs, waits for the next
// modal message window and presses its button that answers result (or, when it has none, closes
// it with that result). Call it just before the code that shows the message.
void answerNextModalMessage(DialogResult result, int timeoutMs = 5000);
