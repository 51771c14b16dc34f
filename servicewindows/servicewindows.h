#pragma once

#include "localdb/servicefrontend.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ServiceProgressWindow;

// The local database support as a person at the window sees it: each service at work in a small
// progress window, its errors and its questions in the program's message windows, the backup to
// restore chosen in a file dialog. All of them open over `owner`'s window (the active one when
// there is no owner).
class ServiceWindows : public QObject, public ServiceFrontEnd {
    Q_OBJECT

public:
    explicit ServiceWindows(QWidget* owner = nullptr);

    std::unique_ptr<ServiceView> openView(const QString& title, bool withProgressBar) override;
    void showError(const QString& text) override;
    bool confirmReplace() override;
    QString askBackupFile() override;

signals:
    // A progress window is about to be shown.
    void progressWindowOpened(ServiceProgressWindow* window);

private:
    QWidget* ownerWindow() const;

    QPointer<QWidget> m_owner;
};
