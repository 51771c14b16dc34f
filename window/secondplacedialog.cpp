/*
 * Lets the user choose, change or drop the second folder that receives backup copies, and how many
 * stay there. The constructor fills the controls from the saved settings and writes nothing. The
 * settings change in two places only: accept(), after its checks on the folder, and stopCopying(),
 * which skips them. Both close the dialog through QDialog::accept() once the settings are stored;
 * a refusal or a failed save leaves it open with the entries as typed.
 */
#include "window/secondplacedialog.h"

#include "dialogs/messagedialog.h"
#include "ops/datedcopies.h"
#include "ops/samefile.h"
#include "ops/secondplacesettings.h"
#include "platform/volumeidentity.h"
#include "text/trimmedtext.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TSecondPlaceDialog::TSecondPlaceDialog(const QString& backupFile, QWidget* owner)
    : QDialog(owner), m_backupFile(backupFile) {
    setObjectName(QStringLiteral("FSecondPlace"));
    setWindowTitle(QStringLiteral("Copie hors de cet ordinateur"));
    setModal(true);

    auto* intro = new QLabel(
        QStringLiteral(
            "Chaque sauvegarde réussie est aussi copiée dans ce dossier : un disque USB, un partage "
            "réseau ou un dossier synchronisé avec un service en ligne. La copie est relue et "
            "comparée à la sauvegarde avant d'y prendre son nom ; un disque absent n'empêche pas la "
            "sauvegarde, le journal dit pourquoi la copie n'a pas été faite."),
        this);
    intro->setWordWrap(true);

    const secondplace::Place saved = secondplacesettings::saved();
    auto* folderLabel = new QLabel(QStringLiteral("&Copier aussi dans :"), this);
    // The field shows the separators of the platform, and accept() turns them back: on Windows,
    // D:/Copies is shown as D:\Copies.
    edDossier = new QLineEdit(QDir::toNativeSeparators(saved.folder), this);
    edDossier->setObjectName(QStringLiteral("edDossier"));
    edDossier->setMinimumWidth(320);
    folderLabel->setBuddy(edDossier);
    btnChoisir = new QToolButton(this);
    btnChoisir->setObjectName(QStringLiteral("btnChoisir"));
    btnChoisir->setText(QStringLiteral("..."));
    btnChoisir->setToolTip(QStringLiteral("Choisir le dossier"));
    btnChoisir->setAccessibleName(QStringLiteral("Choisir le dossier de copie"));
    connect(btnChoisir, &QToolButton::clicked, this, &TSecondPlaceDialog::chooseFolder);

    auto* keepLabel = new QLabel(QStringLiteral("Garder là-bas :"), this);
    rbCalendrier =
        new QRadioButton(QStringLiteral("selon le ca&lendrier (comme « Garder selon le calendrier »)"), this);
    rbCalendrier->setObjectName(QStringLiteral("rbCalendrier"));
    rbNombre = new QRadioButton(QStringLiteral("les copies &précédentes, au nombre de"), this);
    rbNombre->setObjectName(QStringLiteral("rbNombre"));
    seNombre = new QSpinBox(this);
    seNombre->setObjectName(QStringLiteral("seNombre"));
    // Zero is a valid choice. The range bounds the number here, so accept() takes the value
    // without checking it.
    seNombre->setRange(0, datedcopies::MaximumKept);
    seNombre->setAccessibleName(QStringLiteral("Nombre de copies précédentes gardées là-bas"));
    auto* group = new QButtonGroup(this);
    group->addButton(rbCalendrier);
    group->addButton(rbNombre);
    // The calendar is proposed when no place is in use yet; otherwise the saved rule decides. With
    // a place in use and 3 copies kept by number, rbNombre is checked and the box shows 3,
    // enabled.
    rbCalendrier->setChecked(saved.keep.byCalendar || !saved.wanted());
    rbNombre->setChecked(!rbCalendrier->isChecked());
    // Keeping by calendar gives no number to show, so 7 is put in the box as a starting value for
    // a user who switches to rbNombre.
    seNombre->setValue(saved.keep.byCalendar ? 7 : saved.keep.count);
    // The first state is set by hand, because the connection below is made after the radio buttons
    // were checked and reacts only to later changes.
    seNombre->setEnabled(rbNombre->isChecked());
    connect(rbNombre, &QRadioButton::toggled, seNombre, &QWidget::setEnabled);

    auto* grid = new QGridLayout;
    grid->addWidget(folderLabel, 0, 0);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edDossier, 1);
    folderRow->addWidget(btnChoisir);
    grid->addLayout(folderRow, 0, 1);
    grid->addWidget(keepLabel, 1, 0, Qt::AlignTop);
    auto* keepColumn = new QVBoxLayout;
    keepColumn->addWidget(rbCalendrier);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(rbNombre);
    countRow->addWidget(seNombre);
    countRow->addStretch(1);
    keepColumn->addLayout(countRow);
    grid->addLayout(keepColumn, 1, 1);

    auto* box = new QDialogButtonBox(this);
    // A button with the reset role raises neither accepted nor rejected on the box, hence its own
    // connection to stopCopying().
    btnNePlusCopier = box->addButton(QStringLiteral("&Ne plus copier"), QDialogButtonBox::ResetRole);
    btnNePlusCopier->setObjectName(QStringLiteral("btnNePlusCopier"));
    btnNePlusCopier->setEnabled(saved.wanted());
    btnOK = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuler = box->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    btnAnnuler->setObjectName(QStringLiteral("btnAnnuler"));
    connect(box, &QDialogButtonBox::accepted, this, &TSecondPlaceDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TSecondPlaceDialog::reject);
    connect(btnNePlusCopier, &QPushButton::clicked, this, &TSecondPlaceDialog::stopCopying);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(box);
    setMinimumWidth(520);
}

// True means that the settings were changed, which includes dropping the second place: the caller
// should read them again rather than assume that a folder is set.
bool TSecondPlaceDialog::execute(const QString& backupFile, QWidget* owner) {
    TSecondPlaceDialog dialog(backupFile, owner);
    return dialog.exec() == QDialog::Accepted;
}

// The picker opens at the folder typed so far. Cancelling it returns an empty string, which must
// not erase the field.
void TSecondPlaceDialog::chooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Copier aussi dans"),
                                                             TrimmedText(edDossier->text()));
    if (!chosen.isEmpty())
        edDossier->setText(QDir::toNativeSeparators(chosen));
}

// A default Place replaces the saved one, whatever the folder field holds.
void TSecondPlaceDialog::stopCopying() {
    secondplace::Place none;
    if (!secondplacesettings::remember(none)) {
        MessageDialog(QStringLiteral("Le réglage n'a pas pu être enregistré."), MessageKind::Error,
                      buttons({OK}), this, BoldText);
        return;
    }
    // The base class is called directly: this class's accept() would check the folder field and
    // could save that folder again.
    QDialog::accept();
}

// The checks run in order and each one that fails returns before anything is stored, so the dialog
// stays open for a correction.
void TSecondPlaceDialog::accept() {
    const QString folder = QDir::fromNativeSeparators(TrimmedText(edDossier->text()));
    const auto refuse = [this](const QString& text) {
        MessageDialog(text, MessageKind::Warning, buttons({OK}), this, BoldText);
        edDossier->setFocus();
    };
    if (folder.isEmpty())
        return refuse(QStringLiteral("Choisissez le dossier où copier les sauvegardes."));
    // This also refuses the path of an existing file, not just a missing folder.
    if (!QFileInfo(folder).isDir())
        return refuse(
            QStringLiteral("Le dossier %1 n'existe pas ou n'est pas accessible : branchez le disque, "
                           "ou choisissez un autre dossier.")
                .arg(QDir::toNativeSeparators(folder)));
    // With no backup file in the window there is no folder to compare with, so this test and the
    // same-disk question are both skipped.
    const QString backupFolder = QFileInfo(m_backupFile).absolutePath();
    if (!m_backupFile.isEmpty() && samefile::sameFile(backupFolder, folder))
        return refuse(
            QStringLiteral("Ce dossier est celui de la sauvegarde elle-même : choisissez un dossier sur "
                           "un autre disque."));
    // The volume id in this place serves the same-disk question below. Two ids that are both empty
    // would compare equal, so an empty one asks nothing. The question comes last in the condition
    // and appears only when the rest holds; an answer other than Yes goes back to the dialog with
    // nothing saved.
    secondplace::Place place = secondplace::placeFor(folder);
    place.keep = rbCalendrier->isChecked() ? datedcopies::Keeping::byThe(keepingplan::Settings())
                                           : datedcopies::Keeping::newest(seNombre->value());
    // On the same disk as the backup, a copy does not survive that disk: said, the user decides.
    if (!m_backupFile.isEmpty() && QFileInfo(backupFolder).isDir() &&
        platform::volumeOf(backupFolder).id == place.volumeId && !place.volumeId.isEmpty() &&
        MessageDialog(
            QStringLiteral("Ce dossier est sur le même disque que la sauvegarde : une panne de ce disque "
                           "emporterait les deux. Le garder quand même (par exemple, un dossier "
                           "synchronisé avec un service en ligne) ?"),
            MessageKind::Confirmation, buttons({Yes, No}), this, BoldText) != DialogResult::Yes)
        return;
    if (!secondplacesettings::remember(place)) {
        MessageDialog(QStringLiteral("Le réglage n'a pas pu être enregistré."), MessageKind::Error,
                      buttons({OK}), this, BoldText);
        return;
    }
    // Calling the unqualified accept() here would run this method again without end.
    QDialog::accept();
}
