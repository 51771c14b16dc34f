#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Lets the user change the administrator account used for the gbak command
// lines and the database check, or go back to the defaults.
class TFAdminSettings : public QDialog {
    Q_OBJECT

public:
    explicit TFAdminSettings(QWidget* owner = nullptr);

    // Shows the dialog modally and applies the values on OK. True when applied.
    static bool execute(QWidget* owner);

    QLineEdit* edUtilisateur = nullptr;
    QLineEdit* edMotDePasse = nullptr;
    QLabel* lbStockage = nullptr;
    QLabel* lbErreur = nullptr;
    QPushButton* btnDefaut = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnAnnuler = nullptr;

    void accept() override;
    void reject() override;

    // True while the dialog waits for the credential store's answer.
    bool isWaitingForStore() const { return m_waitingForStore; }

private:
    void restoreDefaults();
    void updateOkButton();
    void showStorage();
    void setWaitingForStore(bool waiting);
    void storeAnswered(bool stored, const QString& problem);
    void showProblem(const QString& text);
    // Grows the dialog, if need be, so that its texts show whole and its fields keep their size.
    void keepContentsShown();

    bool m_waitingForStore = false;
    bool m_problemShown = false; // a second OK then closes the dialog
};
