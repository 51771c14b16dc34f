/*
 * Lets tests get past message windows in two ways: a recorder that takes the place of the global
 * handler and answers at once, or a timer that finds the real window and presses its button.
 */
#include "tests/support/messagerecorder.h"

#include "dialogs/buttontable.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

MessageRecorder::MessageRecorder() : m_previous(MessageDialogHandler) {
    // The handler keeps this object's address. With nested recorders, the last one made must be
    // destroyed first, so that each puts back the handler it found.
    MessageDialogHandler = [this](const QString& text, MessageKind kind, DialogButtons set, QWidget* owner,
                                  const MessageOptions& options) {
        return record(text, kind, set, owner, options);
    };
}

MessageRecorder::~MessageRecorder() {
    MessageDialogHandler = m_previous;
}

void MessageRecorder::answer(DialogResult result) {
    m_answers.enqueue(result);
}

DialogResult MessageRecorder::record(const QString& text, MessageKind kind, DialogButtons set, QWidget* owner,
                                     const MessageOptions& options) {
    const QCursor* pointer = QGuiApplication::overrideCursor();
    m_messages.append({text, kind, set, owner, options.style, pointer ? pointer->shape() : Qt::ArrowCursor,
                       options.defaultAnswer, options.warningFirst});
    // Runs before the queue is read, so the callback may still queue the answer to this very
    // message.
    if (whileShown)
        whileShown(m_messages.last());
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    return DefaultResultFor(set);
}

namespace {

void pollForModalMessage(DialogResult result, QDeadlineTimer deadline) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != QLatin1String("FMsg")) {
        if (deadline.hasExpired()) {
            qWarning("answerNextModalMessage: no message window showed");
            return;
        }
        // Polls through the event loop instead of blocking, since the window can only open while
        // that loop runs.
        QTimer::singleShot(10, [result, deadline] { pollForModalMessage(result, deadline); });
        return;
    }
    // The window's buttons carry their answer in the "modalResult" property.
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant value = child->property("modalResult");
        if (value.isValid() && value.toInt() == static_cast<int>(result) && child->isVisible()) {
            // Called by name because the child is known only as a QWidget, which has no click().
            QMetaObject::invokeMethod(child, "click");
            return;
        }
    }
    dialog->done(static_cast<int>(result));
}

} // namespace

void answerNextModalMessage(DialogResult result, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The deadline already runs from the call, not from the first poll.
    QTimer::singleShot(0, [result, deadline] { pollForModalMessage(result, deadline); });
}
