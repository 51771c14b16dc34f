#pragma once

#include "dbaccess/fblogindlg.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// Once the event loop runs, waits for the login window to be shown modally and
// hands it to act, which answers it (OK, Cancel, Escape, close box...).
inline void whenLoginDialogShown(std::function<void(TFBLoginDlg&)> act, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(timer, &QTimer::timeout, [timer, remaining, act] {
        auto* dialog = qobject_cast<TFBLoginDlg*>(QApplication::activeModalWidget());
        if (!dialog && --*remaining > 0)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(*dialog);
    });
    timer->start(10);
}
