#pragma once

#include <QString>

#include <functional>
#include <memory>

// One service at work (a backup, a restore, the script that fills a new database), as whoever
// started it follows it: the window shows a small progress window, the command line prints the
// service's lines. The component reports to it and never opens a window itself.
class ServiceView {
public:
    virtual ~ServiceView() = default;

    // Each output line of the service, as it comes.
    virtual void setStatus(const QString& line) = 0;
    // For a script: statements run out of total.
    virtual void setProgress(int done, int total);
    // The work may be stopped from now on; then, once its result is final, no longer.
    virtual void allowStop();
    virtual void forbidStop();

    // Turns the event loop until finish(); the service runs meanwhile.
    virtual void run() = 0;
    // The work is over. A window stays up a short moment before it closes, so that its last
    // line can be read.
    virtual void finish(bool succeeded) = 0;
};

// What the local database support needs of its user: views of the services it runs, its errors
// shown, and the two answers its own restore asks for.
class ServiceFrontEnd {
public:
    virtual ~ServiceFrontEnd() = default;

    virtual std::unique_ptr<ServiceView> openView(const QString& title, bool withProgressBar) = 0;
    // Why a service failed or was refused.
    virtual void showError(const QString& text) = 0;
    // A restore over the attached database: the user agrees that it is replaced.
    virtual bool confirmReplace() = 0;
    // The backup file to restore from when none was given; empty when none is chosen.
    virtual QString askBackupFile() = 0;
};

// Nobody to show a window to (the command line, a scheduled run): every line and every error
// goes to `lines`, nothing is replaced without a question, and no file is chosen.
class WindowlessServices : public ServiceFrontEnd {
public:
    explicit WindowlessServices(std::function<void(const QString&)> lines = {});

    std::unique_ptr<ServiceView> openView(const QString& title, bool withProgressBar) override;
    void showError(const QString& text) override;
    bool confirmReplace() override { return false; }
    QString askBackupFile() override { return QString(); }

private:
    std::function<void(const QString&)> m_lines;
};
