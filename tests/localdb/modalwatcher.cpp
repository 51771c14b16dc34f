/*
 * Follows progress windows through their signals and finds file dialogs by polling. A modal window
 * runs its own event loop while the test is blocked in the call that opened it; timers still fire
 * there, which lets poll() cancel the dialog.
 */
#include "tests/localdb/modalwatcher.h"

#include "servicewindows/serviceprogresswindow.h"
#include "servicewindows/servicewindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>

ModalWatcher::ModalWatcher(ServiceWindows& windows) {
    connect(&windows, &ServiceWindows::progressWindowOpened, this, [this](ServiceProgressWindow* window) {
        progress.append(Progress{window->title(), {}, -1, window->findChild<QProgressBar*>() != nullptr, 0});
        // The handlers keep an index rather than a reference, because a later append may move the
        // list's entries.
        const qsizetype index = progress.size() - 1;
        connect(window, &ServiceProgressWindow::statusShown, this,
                [this, index](const QString& line) { progress[index].lines << line; });
        connect(window, &QDialog::finished, this,
                [this, index](int result) { progress[index].result = result; });
        // The window owns the ticker, so counting ends with it at the latest.
        auto* ticker = new QTimer(window);
        connect(ticker, &QTimer::timeout, this, [this, index] { ++progress[index].ticksWhileOpen; });
        ticker->start(5);
    });
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start(10);
}

void ModalWatcher::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_handled.contains(modal))
        return;
    // A window is answered once; its address may serve a later window.
    m_handled.insert(modal);
    connect(modal, &QObject::destroyed, this, [this, modal] { m_handled.remove(modal); });
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        ++fileDialogs;
        fileDialogFilters = dialog->nameFilters();
        // Rejects from the event loop, once poll() has returned.
        QTimer::singleShot(0, dialog, &QDialog::reject);
    }
}
