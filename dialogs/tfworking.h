#pragma once

#include <QWidget>

class QLabel;
class TFWCancel;

// The small borderless "please wait" window, above the program's other windows, with an optional
// cancel button. It holds the hourglass pointer for as long as it exists.
class TFWorking : public QWidget {
    Q_OBJECT

public:
    TFWorking();
    ~TFWorking() override;

    void setText(const QString& text);
    void setCancelOffered(bool offered);

    QWidget* Panel1;
    QWidget* Panel2;
    QLabel* PleaseWait;
    QWidget* PanCancel;
    TFWCancel* BtnCancel;

private:
    void FormCreate();
    void BtnCancelClick();
};

// The open working window, or none.
TFWorking* WorkingForm();
