#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// "Copie hors de cet ordinateur": the folder where every good backup is also copied (a USB
// disk, a network share, a folder a cloud client synchronises) and how many copies stay there.
// Set once; kept in the settings with the disk the folder is on.
class TSecondPlaceDialog : public QDialog {
    Q_OBJECT

public:
    // backupFile: the backup of the window, whose own folder cannot be chosen.
    explicit TSecondPlaceDialog(const QString& backupFile, QWidget* owner = nullptr);

    // Shows the dialog modally and keeps the choice on OK. True when kept.
    static bool execute(const QString& backupFile, QWidget* owner);

    QLineEdit* edDossier = nullptr;
    QToolButton* btnChoisir = nullptr;
    QRadioButton* rbCalendrier = nullptr;
    QRadioButton* rbNombre = nullptr;
    QSpinBox* seNombre = nullptr;
    QPushButton* btnNePlusCopier = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnAnnuler = nullptr;

    void accept() override;

private:
    void chooseFolder();
    void stopCopying();

    QString m_backupFile;
};
