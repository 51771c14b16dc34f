#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture that acts as a small button without a frame: clicked with the mouse, or reached
// with Tab and pressed with Space, and announced to screen readers as a button.
class TClickablePicture : public QAbstractButton {
    Q_OBJECT

public:
    explicit TClickablePicture(QWidget* parent = nullptr);

    const QPixmap& pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap& pixmap);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_pixmap;
};
