#pragma once

#include <QLabel>

// A picture that reacts to a click, like a small button without a frame.
class TClickablePicture : public QLabel {
    Q_OBJECT

public:
    explicit TClickablePicture(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
