#pragma once

#include <QObject>
#include <QTimer>

class TFMain;

// Closes the window as its close box would (placement and fields saved), for a request that
// does not come from the user's hand, such as the session ending the program. The window
// refuses to close while an operation runs: the close is then tried again until the operation
// has ended, so a backup or a restore is never cut short.
class CloseWhenIdle : public QObject {
    Q_OBJECT

public:
    explicit CloseWhenIdle(TFMain& window, QObject* parent = nullptr);

public slots:
    void request();

private:
    void tryClose();

    TFMain& m_window;
    QTimer m_retry;
};
