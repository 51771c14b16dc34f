#pragma once

#include <QWidget>

// The program's one window.
class TFMain : public QWidget {
    Q_OBJECT

public:
    explicit TFMain(QWidget* parent = nullptr);
};
