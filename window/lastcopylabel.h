#pragma once

#include <QLabel>
#include <QTimer>

// The line under the last backup's: how old the last proven copy off this computer is, or that
// there is none; it stands out past the same age as the backup's own line.
class TLastCopyLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLastCopyLabel(QWidget* parent = nullptr);

    bool warning() const { return m_warning; }

public slots:
    // After an operation, after the place was changed, and every minute for the age.
    void refresh();

private:
    QTimer m_minuteTimer;
    bool m_warning = false;
};
