/*
 * Edits the administrator account in a modal dialog and stays open until the credential store has
 * answered. OK hands the trimmed name and the password to ApplyAdminCredentials; its answer is
 * queued back to storeAnswered, which closes the dialog or shows why the password was not kept.
 * m_waitingForStore blocks a second submission and marks whether an answer is still wanted, while
 * m_problemShown keeps the dialog open after a failure and turns the next OK into a plain close.
 */
#include "settings/adminsettingsdialog.h"

#include "dialogs/readablecolour.h"
#include "settings/admincredentials.h"
#include "settings/settingsfile.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tells only what the store has confirmed.
QString storageText(bool stored) {
    if (stored)
        return QStringLiteral("Le mot de passe est conservé dans le gestionnaire d'identifiants du système.");
    return QStringLiteral("Le gestionnaire d'identifiants du système ne conserve pas ce mot de passe : il "
                          "ne servira que jusqu'à la fermeture du programme.");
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

    // The first read of the credentials may wait up to three seconds for the store, so building
    // the dialog can take that long if nothing has loaded them before.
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
    // Red, lighter on a dark desktop theme: readable on the dialog's own background.
    QPalette problemColours = lbErreur->palette();
    problemColours.setColor(
        QPalette::WindowText,
        readablecolour::readableOn(QColor(176, 0, 0), problemColours.color(QPalette::Window)));
    lbErreur->setPalette(problemColours);
    // Hidden explicitly, because showProblem uses isHidden() to tell a first message from a
    // further one.
    lbErreur->hide();

    btnDefaut = new QPushButton(QStringLiteral("&Valeurs par défaut"), this);
    btnDefaut->setObjectName(QStringLiteral("btnDefaut"));
    // Push buttons in a QDialog are auto-default, so without this Enter would press this button
    // while it has the focus.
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
    // Repeated although showStorage has just done it, since the height is computed from the
    // minimum width, which was not yet 440 then.
    keepContentsShown();
}

// The dialog lives on the stack and is gone on return, possibly before the store answers. The
// result is also true when the user closes with OK after a reported problem.
bool TFAdminSettings::execute(QWidget* owner) {
    TFAdminSettings dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

// Changes the fields and nothing else; the defaults take effect on OK. Setting the name also
// re-enables OK through textChanged if the field was blank.
void TFAdminSettings::restoreDefaults() {
    edUtilisateur->setText(QString::fromUtf16(DefaultAdminUserName));
    edMotDePasse->setText(QString::fromUtf16(DefaultAdminPassword));
}

// A name made of spaces counts as empty, matching the trimming in accept.
void TFAdminSettings::updateOkButton() {
    btnOK->setEnabled(!edUtilisateur->text().trimmed().isEmpty());
}

void TFAdminSettings::showStorage() {
    lbStockage->setText(storageText(AdminPasswordIsStored()));
    keepContentsShown();
}

void TFAdminSettings::keepContentsShown() {
    // The word-wrapped texts make the layout's height depend on its width, and a dialog then takes
    // no minimum height from its layout: a longer text would squeeze the fields to a few pixels
    // and cut its own last lines. The height the narrowest dialog needs is its minimum.
    QLayout* content = layout();
    // Drops the cached size hints first; otherwise the height could still be that of the previous
    // text.
    content->invalidate();
    content->activate();
    const int needed = content->totalHeightForWidth(minimumWidth());
    setMinimumHeight(needed);
    // The dialog grows when it is too low but is not shrunk again for a shorter text.
    if (height() < needed)
        resize(width(), needed);
}

// Annuler stays enabled so that the user can leave while the store is silent. When the wait ends
// the waiting text is still in lbStockage, so the caller must follow with showStorage.
void TFAdminSettings::setWaitingForStore(bool waiting) {
    m_waitingForStore = waiting;
    edUtilisateur->setEnabled(!waiting);
    edMotDePasse->setEnabled(!waiting);
    btnDefaut->setEnabled(!waiting);
    if (waiting) {
        btnOK->setEnabled(false);
        lbStockage->setText(QStringLiteral("Enregistrement du mot de passe dans le gestionnaire "
                                           "d'identifiants du système… Il peut vous demander une "
                                           "confirmation."));
        keepContentsShown();
    } else {
        updateOkButton();
    }
}

void TFAdminSettings::showProblem(const QString& text) {
    m_problemShown = true;
    // isHidden() reports the explicit hide, not whether the dialog is on screen. A second problem,
    // such as a store refusal after a settings file error, goes on a new line below the first.
    lbErreur->setText(lbErreur->isHidden() ? text : lbErreur->text() + u'\n' + text);
    lbErreur->show();
    keepContentsShown();
}

void TFAdminSettings::storeAnswered(bool stored, const QString& problem) {
    setWaitingForStore(false);
    showStorage();
    if (!stored) {
        showProblem(QStringLiteral("Le gestionnaire d'identifiants du système n'a pas enregistré le mot de "
                                   "passe (%1) : il servira jusqu'à la fermeture du programme, mais "
                                   "ne sera pas conservé.")
                        .arg(problem));
        return;
    }
    // A settings file problem may have been shown during the wait; the dialog then stays open for
    // it to be read. The base class method is called because this class's accept would submit the
    // values again.
    if (!m_problemShown)
        QDialog::accept();
}

void TFAdminSettings::accept() {
    if (m_waitingForStore || edUtilisateur->text().trimmed().isEmpty())
        return;
    // After a problem has been told, OK closes: the values apply to this run.
    if (m_problemShown) {
        QDialog::accept();
        return;
    }
    lbErreur->hide();
    setWaitingForStore(true);
    // The answer may come after execute has returned and destroyed the dialog; the QPointer is
    // null by then.
    const QPointer<TFAdminSettings> dialog(this);
    try {
        ApplyAdminCredentials(edUtilisateur->text().trimmed(), edMotDePasse->text(),
                              [dialog](bool stored, const QString& problem) {
                                  // Taken once this call has returned, even when the store
                                  // answers at once.
                                  if (dialog == nullptr)
                                      return;
                                  // The dialog is also the context object, so Qt discards the
                                  // queued call if the dialog is destroyed before it is delivered.
                                  QMetaObject::invokeMethod(
                                      dialog,
                                      [dialog, stored, problem] {
                                          // False after Annuler, when a late answer must not
                                          // reopen the question or change the result.
                                          if (dialog->m_waitingForStore)
                                              dialog->storeAnswered(stored, problem);
                                      },
                                      Qt::QueuedConnection);
                              });
    } catch (const ESettingsWriteError& error) {
        // The password was handed over before the exception was thrown, so the wait goes on here
        // and OK remains disabled until storeAnswered runs.
        showProblem(QStringLiteral("Le nom d'utilisateur ne sera pas conservé après la fermeture du "
                                   "programme.\n") +
                    error.message());
    }
}

// QDialog also sends Escape and the title bar's close button here, so they end the wait in the
// same way.
void TFAdminSettings::reject() {
    // Annuler while the store is asking the user: the dialog stops waiting, the
    // values already apply to this run and the store's late answer is still taken.
    m_waitingForStore = false;
    QDialog::reject();
}
