#include "settings/adminsettingsdialog.h"

#include "settings/admincredentials.h"
#include "settings/settingsfile.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString storageText(bool stored) {
    if (stored)
        return QStringLiteral("Le mot de passe est conservé dans le gestionnaire d'identifiants du système.");
    return QStringLiteral("Aucun gestionnaire d'identifiants n'est disponible sur ce poste : le mot de passe "
                          "ne sera conservé que jusqu'à la fermeture du programme.");
}

} // namespace

TFAdminSettings::TFAdminSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FAdminSettings"));
    setWindowTitle(QStringLiteral("Compte administrateur Firebird"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral("Ce compte sert aux sauvegardes et restaurations par Gbak "
                                            "et à l'ouverture des bases de données."),
                             this);
    intro->setWordWrap(true);

    edUtilisateur = new QLineEdit(AdminUserName(), this);
    edUtilisateur->setObjectName(QStringLiteral("edUtilisateur"));
    edMotDePasse = new QLineEdit(AdminPassword(), this);
    edMotDePasse->setObjectName(QStringLiteral("edMotDePasse"));
    edMotDePasse->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignLeft);
    fields->addRow(QStringLiteral("&Utilisateur:"), edUtilisateur);
    fields->addRow(QStringLiteral("&Mot de passe:"), edMotDePasse);

    lbStockage = new QLabel(this);
    lbStockage->setObjectName(QStringLiteral("lbStockage"));
    lbStockage->setWordWrap(true);
    lbErreur = new QLabel(this);
    lbErreur->setObjectName(QStringLiteral("lbErreur"));
    lbErreur->setWordWrap(true);
    lbErreur->setStyleSheet(QStringLiteral("color: #b00000;"));
    lbErreur->hide();

    btnDefaut = new QPushButton(QStringLiteral("&Valeurs par défaut"), this);
    btnDefaut->setObjectName(QStringLiteral("btnDefaut"));
    btnDefaut->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    btnAnnuler->setObjectName(QStringLiteral("btnAnnuler"));
    btnAnnuler->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefaut);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuler);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(lbStockage);
    layout->addWidget(lbErreur);
    layout->addLayout(buttons);

    connect(btnDefaut, &QPushButton::clicked, this, &TFAdminSettings::restoreDefaults);
    connect(btnOK, &QPushButton::clicked, this, &TFAdminSettings::accept);
    connect(btnAnnuler, &QPushButton::clicked, this, &TFAdminSettings::reject);
    connect(edUtilisateur, &QLineEdit::textChanged, this, &TFAdminSettings::updateOkButton);

    showStorage();
    updateOkButton();
    setMinimumWidth(440);
}

bool TFAdminSettings::execute(QWidget* owner) {
    TFAdminSettings dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

void TFAdminSettings::restoreDefaults() {
    edUtilisateur->setText(QString::fromUtf16(DefaultAdminUserName));
    edMotDePasse->setText(QString::fromUtf16(DefaultAdminPassword));
}

void TFAdminSettings::updateOkButton() {
    btnOK->setEnabled(!edUtilisateur->text().trimmed().isEmpty());
}

void TFAdminSettings::showStorage() {
    lbStockage->setText(storageText(AdminPasswordIsStored()));
}

void TFAdminSettings::accept() {
    if (edUtilisateur->text().trimmed().isEmpty())
        return;
    try {
        SetAdminCredentials(edUtilisateur->text().trimmed(), edMotDePasse->text());
    } catch (const ESettingsWriteError& error) {
        // The values apply to this run anyway; the user learns they will not
        // last, and a second OK closes the dialog.
        if (m_writeFailureShown) {
            QDialog::accept();
            return;
        }
        m_writeFailureShown = true;
        showStorage();
        lbErreur->setText(QStringLiteral("Le nom d'utilisateur ne sera pas conservé après la fermeture du "
                                         "programme.\n") +
                          error.message());
        lbErreur->show();
        return;
    }
    QDialog::accept();
}
