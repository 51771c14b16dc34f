#pragma once

#include <QPixmap>
#include <QWidget>

// A picture that only decorates: drawn the same whether its window is usable or locked
// (a disabled label would grey it), centred (smaller when the control is), or stretched over
// the whole control.
class TPicture : public QWidget {
    Q_OBJECT

public:
    explicit TPicture(QWidget* parent = nullptr);

    const QPixmap& picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_stretch = false;
};
