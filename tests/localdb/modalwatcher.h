#pragma once

#include "tests/support/messagerecorder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QStringList>
#include <QTimer>

class ServiceWindows;
class ServiceProgressWindow;

// Answers the modal windows the component opens, as a person would, and keeps
// what they showed: messages (answered from a queue, else with their default
// button), the file-open dialog (cancelled), and the progress windows (their
// title, every status line, the result they closed with).
class ModalWatcher : public QObject {
    Q_OBJECT

public:
    struct Progress {
        QString title;
        QStringList lines;
        int result = -1;
        bool hadProgressBar = false;
        int ticksWhileOpen = 0; // the GUI thread's timer ticks while the window was up
    };

    explicit ModalWatcher(ServiceWindows& windows);

    void answer(DialogResult result) { m_messages.answer(result); }

    const QList<MessageRecorder::Message>& boxes() const { return m_messages.messages(); }
    QList<Progress> progress;
    int fileDialogs = 0;
    QStringList fileDialogFilters; // of the last file dialog

private:
    void poll();

    QTimer m_timer;
    MessageRecorder m_messages;
    QSet<QObject*> m_handled;
};
