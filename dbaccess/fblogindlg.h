#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The window that asks for the user name, password and SQL role of a
// connection. Its controls are all there is; ShowLoginDialog fills and reads it.
class TFBLoginDlg : public QDialog {
    Q_OBJECT

public:
    explicit TFBLoginDlg(QWidget* parent = nullptr);

    // Client size as designed; the window only ever grows wider than this.
    static constexpr int DesignedWidth = 273;
    static constexpr int DesignedHeight = 165;
    static constexpr int MaxNameLength = 31;

    QPushButton* OKButton;
    QPushButton* CancelButton;
    QFrame* Panel;
    QLabel* LabelBase;
    QLabel* DatabaseName;
    QFrame* Bevel;
    QFrame* Panel1;
    QLabel* LabelUtilisateur;
    QLabel* LabelMdp;
    QLabel* LabelRole;
    QLineEdit* UserName;
    QLineEdit* Password;
    QLineEdit* RoleName;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the controls for the current client width, keeping their anchors.
    void placeControls();
};
