/*
 * Shows the local database services to the user through windows. openView wraps a new progress
 * window in a ServiceView, announces that window by signal, then gives the caller ownership of the
 * view; status, progress and closing go through that view afterwards. The error, confirmation and
 * file dialogs are independent of it, and what they share with openView is ownerWindow, which
 * picks the window they open over.
 */
#include "servicewindows/servicewindows.h"

#include "dialogs/dialogtime.h"
#include "dialogs/messagedialog.h"
#include "dialogs/normalpointer.h"
#include "localdb/localdbtexts.h"
#include "localdb/tiblocaldbsupport.h"
#include "platform/systemfolders.h"
#include "servicewindows/serviceprogresswindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace {

// Owns the progress window, yet holds it through a QPointer because the owner widget may delete it
// first as its child. The pointer then reads null, so the calls do nothing and the destructor
// deletes nothing.
class ProgressWindowView : public ServiceView {
public:
    ProgressWindowView(const QString& title, QWidget* owner, bool withProgressBar)
        : m_window(new ServiceProgressWindow(title, owner, withProgressBar)) {}
    ~ProgressWindowView() override { delete m_window; }
    ProgressWindowView(const ProgressWindowView&) = delete;
    ProgressWindowView& operator=(const ProgressWindowView&) = delete;

    ServiceProgressWindow* window() const { return m_window; }

    void setStatus(const QString& line) override {
        if (m_window)
            m_window->setStatus(line);
    }
    void setProgress(int done, int total) override {
        if (m_window)
            m_window->setProgress(done, total);
    }
    void allowStop() override {
        if (m_window)
            m_window->allowStop();
    }
    void forbidStop() override {
        if (m_window)
            m_window->forbidStop();
    }
    void run() override {
        if (m_window)
            m_window->run();
    }
    // The last line stays readable a short moment before the window closes.
    void finish(bool succeeded) override {
        ServiceProgressWindow* const shown = m_window;
        if (!shown)
            return;
        const int result = succeeded ? QDialog::Accepted : QDialog::Rejected;
        // The window is the timer's context object, so if it is destroyed during the delay the
        // call is dropped.
        QTimer::singleShot(TIBLocalDBSupport::CloseDelayMs, shown,
                           [shown, result] { shown->finish(result); });
    }

private:
    QPointer<ServiceProgressWindow> m_window;
};

} // namespace

ServiceWindows::ServiceWindows(QWidget* owner) : m_owner(owner) {}

QWidget* ServiceWindows::ownerWindow() const {
    // m_owner turns null when the owner widget is destroyed, and the active window then takes its
    // place.
    if (m_owner)
        return m_owner->window();
    return QApplication::activeWindow();
}

std::unique_ptr<ServiceView> ServiceWindows::openView(const QString& title, bool withProgressBar) {
    auto view = std::make_unique<ProgressWindowView>(title, ownerWindow(), withProgressBar);
    emit progressWindowOpened(view->window());
    return view;
}

// Through the program's own message window, like every other message of the program.
void ServiceWindows::showError(const QString& text) {
    MessageDialog(text, MessageKind::Error, buttons({OK}), ownerWindow(), BoldText);
}

bool ServiceWindows::confirmReplace() {
    return MessageDialog(QString::fromUtf8(localdbtexts::ReplaceDatabase), MessageKind::Warning,
                         buttons({OK, Cancel}), ownerWindow(), BoldText) == DialogResult::OK;
}

QString ServiceWindows::askBackupFile() {
    // Both locals need names: they last until the file dialog has returned, whereas temporaries
    // would end at once. Cancelling returns an empty string.
    const NormalPointer pointer;
    const DialogTime answering;
    return QFileDialog::getOpenFileName(ownerWindow(), QString(), platform::userProfileFolder(),
                                        QString::fromUtf8(localdbtexts::BackupFilter));
}
