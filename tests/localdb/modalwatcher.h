#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QStringList>
#include <QTimer>

class TIBLocalDBSupport;
class ServiceProgressWindow;

// Answers the modal windows the component opens, as a person would, and keeps
// what they showed: message boxes (answered from a queue, else with their
// default button), the file-open dialog (cancelled), and the progress windows
// (their title, every status line, the result they closed with).
class ModalWatcher : public QObject {
    Q_OBJECT

public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    struct Progress {
        QString title;
        QStringList lines;
        int result = -1;
        bool hadProgressBar = false;
        int ticksWhileOpen = 0; // the GUI thread's timer ticks while the window was up
    };

    explicit ModalWatcher(TIBLocalDBSupport& support);

    void answer(QMessageBox::StandardButton button) { m_answers.enqueue(button); }

    QList<Box> boxes;
    QList<Progress> progress;
    int fileDialogs = 0;

private:
    void poll();

    QTimer m_timer;
    QQueue<QMessageBox::StandardButton> m_answers;
    QSet<QObject*> m_handled;
};
