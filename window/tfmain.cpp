#include "window/tfmain.h"

#include "dbaccess/openandcheck.h"
#include "dialogs/loadnamedimage.h"
#include "dialogs/messagedialog.h"
#include "driver/ibdatabase.h"
#include "driver/ibtransaction.h"
#include "localdb/tiblocaldbsupport.h"
#include "ops/automaticbackup.h"
#include "ops/backupnames.h"
#include "ops/datedcopies.h"
#include "ops/keepingsettings.h"
#include "platform/pathstyle.h"
#include "platform/registry.h"
#include "platform/versionsupport.h"
#include "resources/u_restorestrings.h"
#include "servicewindows/servicewindows.h"
#include "settings/admincredentials.h"
#include "settings/onforminfoini.h"
#include "text/formatargs.h"
#include "text/trimmedtext.h"
#include "window/automaticbackupdialog.h"
#include "window/automaticbackuplabel.h"
#include "window/backupnamefollower.h"
#include "window/choicecombo.h"
#include "window/clickablepicture.h"
#include "window/filenameedit.h"
#include "window/firstrun.h"
#include "window/frenchfilelist.h"
#include "window/lastbackuplabel.h"
#include "window/lastcopylabel.h"
#include "window/logactions.h"
#include "window/logkeeper.h"
#include "window/logmarks.h"
#include "window/picture.h"
#include "window/screencursor.h"
#include "window/secondplacedialog.h"
#include "window/startuptrace.h"

#include "window/operationpanel.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

const QColor HeaderColour(Qt::white);
const QColor ButtonColour(243, 232, 197);
const QColor FrameColour(100, 85, 42);
// The header and the buttons keep their own light backgrounds under any desktop theme: their
// text is set with them, or a dark theme would write its light text on them.
const QColor HeaderTextColour(Qt::black);
const QColor ButtonTextColour(Qt::black);

const QString LignoramaPathKey = QStringLiteral("\\SOFTWARE\\Lignorama\\Path");
const QString LignoramaSettingsKey = QStringLiteral("\\SOFTWARE\\Lignorama\\Settings");

const QString HeaderText = QStringLiteral(
    "Cet utilitaire vous permet de sauvegarder votre base de données dans un fichier externe de type "
    "\"backup\" et de la restaurer ou la recréer à partir de ce fichier ou d'une autre sauvegarde du même "
    "type (fichier d'extension .FBK ou .GBK) effectuée "
    "automatiquement lors d'une optimisation ou si la sauvegarde au démarrage a été activée.");

// The backup dialog's filters: what the user reads, then the patterns the dialog applies.
const QStringList BackupFilters{QStringLiteral("Sauvegardes Firebird/Interbase (*.fbk *.FBK *.gbk *.GBK)"),
                                QStringLiteral("Tous les fichiers (*)")};
const QStringList DatabaseFilters{QStringLiteral("Bases Firebird/Interbase (*.fdb *.gdb)"),
                                  QStringLiteral("Tous les fichiers (*)")};

const QString LocalFileHint =
    QStringLiteral("Si la base est locale, le fichier de sauvegarde doit avoir une adresse locale.\n"
                   "Si la base est sur un serveur distant, l'adresse du fichier peut être soit \n"
                   "relative au poste serveur, soit locale (sur ce poste). Dans ce dernier cas il\n"
                   "est nécessaire que gback (utilitaire fourni avec Firebird serveur) soit installé\n"
                   "sur ce poste.");

// The labels' column: both fields start at the same place.
constexpr int LabelWidth = 167;
constexpr int RowSpacing = 4;

platform::PathStyle nativeStyle() {
    return platform::nativePathStyle();
}

QWidget* newPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(false);
    return panel;
}

QFont boldFont(QFont font) {
    font.setBold(true);
    return font;
}

QPixmap namedPicture(const QString& name) {
    QPixmap picture;
    LoadNamedImage(picture, name);
    return picture;
}

QIcon namedIcon(const QString& name) {
    QIcon icon;
    LoadNamedImage(icon, name);
    return icon;
}

// A screen reader announces the main window as a window with its caption; a plain widget on its
// own would be an unnamed filler.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TFMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TFMain::TFMain(QWidget* parent) : QWidget(parent) {
    static const bool accessibleAsWindow = (QAccessible::installFactory(mainWindowAccessible), true);
    Q_UNUSED(accessibleAsWindow);
    setObjectName(QStringLiteral("FMain"));
    m_logKeeper = std::make_unique<LogKeeper>();
    buildControls();
    readLignoramaRegistry();
    setWindowTitle(FormatArgs(u_restorestrings::rb_caption, {ReadProgramVersion()}));
}

TFMain::~TFMain() = default;

QWidget* TFMain::addControl(QWidget* control, const char* name) {
    control->setObjectName(QLatin1String(name));
    m_controls.append(control);
    return control;
}

void TFMain::buildControls() {
    // Tahoma where it exists; elsewhere a face of about the same width, so that the texts keep
    // their room.
    QFont windowFont;
    windowFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                            QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(13);
    setFont(windowFont);
    const QFont bold = boldFont(windowFont);

    move(390, 186);
    resize(650, 488);
    setMinimumWidth(500);
    setMaximumWidth(650);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // The white header: title picture, administrator settings, what the program is for.
    PanInfos = addControl(newPanel(this), "PanInfos");
    PanInfos->setFixedHeight(96);
    PanInfos->setAutoFillBackground(true);
    QPalette headerPalette = PanInfos->palette();
    headerPalette.setColor(QPalette::Window, HeaderColour);
    headerPalette.setColor(QPalette::Base, HeaderColour);
    headerPalette.setColor(QPalette::WindowText, HeaderTextColour);
    headerPalette.setColor(QPalette::Text, HeaderTextColour);
    PanInfos->setPalette(headerPalette);
    auto* headerLayout = new QHBoxLayout(PanInfos);
    headerLayout->setContentsMargins(4, 0, 0, 0);
    headerLayout->setSpacing(4);
    // The title picture over the administrator settings button, in the room the text leaves.
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setContentsMargins(0, 4, 0, 2);
    titleColumn->setSpacing(0);
    headerLayout->addLayout(titleColumn, 1);

    IATitle1 = static_cast<TPicture*>(addControl(new TPicture(PanInfos), "IATitle1"));
    IATitle1->setPicture(namedPicture(QStringLiteral("database")));
    IATitle1->setToolTip(QStringLiteral("tiatitle"));
    IATitle1->setMinimumSize(1, 1);
    IATitle1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    titleColumn->addWidget(IATitle1, 1);

    btnAdminSettings = static_cast<QToolButton*>(addControl(new QToolButton(PanInfos), "btnAdminSettings"));
    btnAdminSettings->setIcon(namedIcon(QStringLiteral("admin")));
    btnAdminSettings->setIconSize(QSize(16, 16));
    btnAdminSettings->setAutoRaise(true);
    btnAdminSettings->setCursor(Qt::PointingHandCursor);
    btnAdminSettings->setToolTip(QStringLiteral("Modifier les identifiants de l'administrateur des bases"));
    btnAdminSettings->setAccessibleName(QStringLiteral("Modifier les identifiants de l'administrateur"));
    titleColumn->addWidget(btnAdminSettings, 0, Qt::AlignRight | Qt::AlignBottom);

    MemoEntete = static_cast<QTextEdit*>(addControl(new QTextEdit(PanInfos), "MemoEntete"));
    MemoEntete->setFixedWidth(450);
    MemoEntete->setReadOnly(true);
    MemoEntete->setFrameShape(QFrame::NoFrame);
    MemoEntete->setPalette(headerPalette);
    MemoEntete->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoEntete->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoEntete->setFocusPolicy(Qt::ClickFocus);
    MemoEntete->setAcceptRichText(false);
    MemoEntete->document()->setDocumentMargin(3);
    MemoEntete->setPlainText(HeaderText);
    headerLayout->addWidget(MemoEntete);
    mainLayout->addWidget(PanInfos);

    // Created before the rows it sits under: the settings file keeps the window's values in
    // the order of its controls, and this one comes first there.
    cbFichierLocal = static_cast<QCheckBox*>(
        addControl(new QCheckBox(QStringLiteral("Fichier local"), this), "cbFichierLocal"));
    cbFichierLocal->setFont(bold);
    cbFichierLocal->setChecked(true);
    cbFichierLocal->setToolTip(LocalFileHint);
    cbVerifierSauvegarde = static_cast<QCheckBox*>(
        addControl(new QCheckBox(QStringLiteral("Vérifier la sauvegarde"), this), "cbVerifierSauvegarde"));
    cbVerifierSauvegarde->setChecked(true);
    cbVerifierSauvegarde->setToolTip(QStringLiteral(
        "Après chaque sauvegarde, la restaure à l'essai dans un dossier temporaire et compte les "
        "lignes de chaque table ; une sauvegarde qui ne se restaure pas ne remplace pas la "
        "précédente."));
    LabelGarder = static_cast<QLabel*>(
        addControl(new QLabel(QStringLiteral("&Garder aussi les"), this), "LabelGarder"));
    seGarderSauvegardes = static_cast<QSpinBox*>(addControl(new QSpinBox(this), "seGarderSauvegardes"));
    seGarderSauvegardes->setRange(0, datedcopies::MaximumKept);
    seGarderSauvegardes->setValue(0);
    // The number counts the dated copies, not the backup itself: 3 leaves four files.
    seGarderSauvegardes->setAccessibleName(QStringLiteral("Garder aussi les N sauvegardes précédentes"));
    seGarderSauvegardes->setToolTip(QStringLiteral(
        "En plus de la sauvegarde elle-même, les N sauvegardes précédentes restent à côté d'elle "
        "sous un nom daté (Famille_AAAA-MM-JJ_HHMMSS.FBK) : avec 3, le dossier garde 4 fichiers. "
        "0 : aucune copie."));
    LabelGarder->setBuddy(seGarderSauvegardes);
    LabelGarderFin = static_cast<QLabel*>(
        addControl(new QLabel(QStringLiteral("sauvegardes précédentes"), this), "LabelGarderFin"));
    cbGarderCalendrier = static_cast<QCheckBox*>(
        addControl(new QCheckBox(QStringLiteral("Garder selon le &calendrier"), this), "cbGarderCalendrier"));
    cbGarderCalendrier->setAccessibleName(
        QStringLiteral("Garder les sauvegardes précédentes selon le calendrier"));
    {
        const keepingplan::Settings plan = keepingsettings::saved();
        cbGarderCalendrier->setToolTip(
            QStringLiteral(
                "Garde les sauvegardes précédentes dans le temps plutôt qu'en nombre : toutes celles "
                "des %1 derniers jours, puis une par semaine pendant %2 mois, une par mois pendant "
                "%3 ans%4. Une sauvegarde marquée « Conserver » ou endommagée n'est jamais "
                "supprimée, et seule une sauvegarde vérifiée en supprime d'anciennes.")
                .arg(plan.everyCopyDays)
                .arg(plan.weeklyMonths)
                .arg(plan.monthlyYears)
                .arg(plan.yearlyBeyond ? QStringLiteral(", une par an au-delà") : QString()));
    }
    // The number means nothing while the calendar decides.
    connect(cbGarderCalendrier, &QCheckBox::toggled, seGarderSauvegardes, &QWidget::setDisabled);

    // The database row.
    Panel1 = addControl(newPanel(this), "Panel1");
    Panel1->setFixedHeight(26);
    auto* databaseRow = new QHBoxLayout(Panel1);
    databaseRow->setContentsMargins(6, 2, 6, 1);
    databaseRow->setSpacing(RowSpacing);

    imInfos = static_cast<TClickablePicture*>(addControl(new TClickablePicture(Panel1), "imInfos"));
    imInfos->setFixedWidth(16);
    imInfos->setPixmap(namedPicture(QStringLiteral("infos")));
    imInfos->setToolTip(QStringLiteral("Informations"));
    imInfos->setAccessibleName(QStringLiteral("Informations"));
    databaseRow->addWidget(imInfos);

    LabelBase = static_cast<QLabel*>(
        addControl(new QLabel(QStringLiteral("&Base de données:"), Panel1), "LabelBase"));
    // The information icon and this label take the room of the label below: both fields start
    // at the same place.
    LabelBase->setFixedWidth(LabelWidth - 16 - RowSpacing);
    LabelBase->setFont(bold);
    databaseRow->addWidget(LabelBase);

    edNomBase = static_cast<QComboBox*>(addControl(new TChoiceCombo(Panel1), "edNomBase"));
    edNomBase->setEditable(true);
    edNomBase->setInsertPolicy(QComboBox::NoInsert);
    edNomBase->setMaxVisibleItems(10);
    edNomBase->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edNomBase->setMinimumContentsLength(10);
    edNomBase->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LabelBase->setBuddy(edNomBase);
    databaseRow->addWidget(edNomBase, 1);

    btnSelectBase = static_cast<QToolButton*>(addControl(new QToolButton(Panel1), "btnSelectBase"));
    btnSelectBase->setFixedWidth(23);
    btnSelectBase->setIcon(namedIcon(QStringLiteral("browse")));
    btnSelectBase->setToolTip(QStringLiteral("Choisir le fichier de la base de données"));
    btnSelectBase->setAccessibleName(QStringLiteral("Choisir le fichier de la base de données"));
    databaseRow->addWidget(btnSelectBase);
    mainLayout->addWidget(Panel1);

    // The backup-file row.
    Panel2 = addControl(newPanel(this), "Panel2");
    Panel2->setFixedHeight(26);
    auto* backupRow = new QHBoxLayout(Panel2);
    backupRow->setContentsMargins(6, 1, 6, 2);
    backupRow->setSpacing(RowSpacing);

    Label1 = static_cast<QLabel*>(
        addControl(new QLabel(QStringLiteral("&Fichier de sauvegarde:"), Panel2), "Label1"));
    Label1->setFixedWidth(LabelWidth);
    Label1->setFont(bold);
    backupRow->addWidget(Label1);

    edNomSauv = static_cast<TFileNameEdit*>(addControl(new TFileNameEdit(Panel2), "edNomSauv"));
    edNomSauv->setDialogTitle(QStringLiteral("Fichier de sauvegarde"));
    edNomSauv->setFilters(BackupFilters);
    edNomSauv->setDefaultExtension(QStringLiteral("fbk"));
    edNomSauv->browseButton()->setToolTip(QStringLiteral("Choisir le fichier de sauvegarde"));
    edNomSauv->browseButton()->setAccessibleName(QStringLiteral("Choisir le fichier de sauvegarde"));
    // The field is announced with its label's words.
    edNomSauv->lineEdit()->setAccessibleName(QStringLiteral("Fichier de sauvegarde"));
    Label1->setBuddy(edNomSauv);
    backupRow->addWidget(edNomSauv, 1);
    btnSauvegardes = static_cast<QToolButton*>(addControl(new QToolButton(Panel2), "btnSauvegardes"));
    btnSauvegardes->setFixedWidth(23);
    btnSauvegardes->setIcon(namedIcon(QStringLiteral("history")));
    btnSauvegardes->setToolTip(
        QStringLiteral("Sauvegardes de cette base : copies datées, vérification, restauration"));
    btnSauvegardes->setAccessibleName(QStringLiteral("Sauvegardes de cette base"));
    backupRow->addWidget(btnSauvegardes);
    mainLayout->addWidget(Panel2);

    // Under the backup field, in its column: when that backup was written.
    lbDerniereSauvegarde = new TLastBackupLabel(edNomSauv->lineEdit(), this);
    lbDerniereSauvegarde->setObjectName(QStringLiteral("lbDerniereSauvegarde"));
    auto* lastBackupRow = new QHBoxLayout;
    lastBackupRow->setContentsMargins(6 + LabelWidth + RowSpacing, 0, 6, 0);
    lastBackupRow->addWidget(lbDerniereSauvegarde, 1);
    mainLayout->addLayout(lastBackupRow);
    lbDerniereCopie = new TLastCopyLabel(this);
    lbDerniereCopie->setObjectName(QStringLiteral("lbDerniereCopie"));
    btnCopieAilleurs = static_cast<QToolButton*>(addControl(new QToolButton(this), "btnCopieAilleurs"));
    btnCopieAilleurs->setText(QStringLiteral("C&opie ailleurs..."));
    btnCopieAilleurs->setAutoRaise(true);
    btnCopieAilleurs->setCursor(Qt::PointingHandCursor);
    btnCopieAilleurs->setToolTip(QStringLiteral(
        "Choisir un dossier hors de cet ordinateur (disque USB, partage réseau, dossier synchronisé) où "
        "chaque sauvegarde réussie est aussi copiée"));
    btnCopieAilleurs->setAccessibleName(QStringLiteral("Copie hors de cet ordinateur"));
    // The lines about the copy off this computer and the automatic backup, in the fields' column,
    // each with the button that sets it up in the labels' column: the lines keep the field's
    // whole width, which their dates and reasons need in a narrow window.
    auto* settingsRows = new QGridLayout;
    // The buttons are flat: their text, not their frame, lines up with the labels above.
    constexpr int FlatButtonPadding = 4;
    settingsRows->setContentsMargins(6 - FlatButtonPadding, 0, 6, 0);
    settingsRows->setHorizontalSpacing(RowSpacing);
    settingsRows->setVerticalSpacing(0);
    settingsRows->setColumnMinimumWidth(0, LabelWidth + FlatButtonPadding);
    settingsRows->setColumnStretch(1, 1);
    settingsRows->addWidget(btnCopieAilleurs, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    settingsRows->addWidget(lbDerniereCopie, 0, 1);
    mainLayout->addLayout(settingsRows);
    connect(btnCopieAilleurs, &QToolButton::clicked, this, [this] {
        if (TSecondPlaceDialog::execute(backupnames::absoluteName(TrimmedText(edNomSauv->fileName())), this))
            lbDerniereCopie->refresh();
    });
    lbSauvegardeAuto = new TAutomaticBackupLabel(this);
    lbSauvegardeAuto->setObjectName(QStringLiteral("lbSauvegardeAuto"));
    btnSauvegardeAuto = static_cast<QToolButton*>(addControl(new QToolButton(this), "btnSauvegardeAuto"));
    btnSauvegardeAuto->setText(QStringLiteral("Sauvegarde &automatique..."));
    btnSauvegardeAuto->setAutoRaise(true);
    btnSauvegardeAuto->setCursor(Qt::PointingHandCursor);
    btnSauvegardeAuto->setToolTip(QStringLiteral(
        "Sauvegarder cette base chaque jour ou chaque semaine à heure fixe, sans ouvrir Gardebase"));
    btnSauvegardeAuto->setAccessibleName(QStringLiteral("Sauvegarde automatique"));
    settingsRows->addWidget(btnSauvegardeAuto, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    settingsRows->addWidget(lbSauvegardeAuto, 1, 1);
    connect(btnSauvegardeAuto, &QToolButton::clicked, this, &TFMain::btnSauvegardeAutoClick);
    connect(edNomSauv, &TFileNameEdit::fileNameChanged, lbDerniereSauvegarde, &TLastBackupLabel::showFor);
    connect(edNomBase, &QComboBox::editTextChanged, lbDerniereSauvegarde, &TLastBackupLabel::refresh);

    auto* localFileRow = new QHBoxLayout;
    localFileRow->setContentsMargins(6, 2, 6, 4);
    localFileRow->addWidget(cbFichierLocal);
    localFileRow->addWidget(cbVerifierSauvegarde);
    // At its right end the log's own buttons: beside the dated copies' sentence and its calendar
    // they would not fit in the narrowest window.
    localFileRow->addStretch(1);
    mainLayout->addLayout(localFileRow);
    // The dated copies: a number of them, or the calendar in its place.
    auto* keptCopiesRow = new QHBoxLayout;
    keptCopiesRow->setContentsMargins(6, 0, 6, 4);
    keptCopiesRow->addWidget(LabelGarder);
    keptCopiesRow->addSpacing(3);
    keptCopiesRow->addWidget(seGarderSauvegardes);
    keptCopiesRow->addSpacing(3);
    keptCopiesRow->addWidget(LabelGarderFin);
    keptCopiesRow->addSpacing(12);
    keptCopiesRow->addWidget(cbGarderCalendrier);
    keptCopiesRow->addStretch(1);
    mainLayout->addLayout(keptCopiesRow);

    // The rest: a decorative band at the left of the log and the buttons.
    Panel3 = addControl(newPanel(this), "Panel3");
    auto* lowerLayout = new QHBoxLayout(Panel3);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);

    Image1 = static_cast<TPicture*>(addControl(new TPicture(Panel3), "Image1"));
    Image1->setFixedWidth(123);
    Image1->setStretch(true);
    Image1->setPicture(namedPicture(QStringLiteral("decor")));
    Image1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    lowerLayout->addWidget(Image1);

    Panel4 = addControl(newPanel(Panel3), "Panel4");
    auto* logLayout = new QVBoxLayout(Panel4);
    logLayout->setContentsMargins(6, 0, 6, 6);
    logLayout->setSpacing(6);
    lowerLayout->addWidget(Panel4, 1);

    MemoInfos = static_cast<QPlainTextEdit*>(addControl(new QPlainTextEdit(Panel4), "MemoInfos"));
    MemoInfos->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoInfos->setAccessibleName(QStringLiteral("Journal"));
    MemoInfos->setTabChangesFocus(true);
    // The program writes the log, the user reads, selects and copies it. Being read only, it is
    // not kept in the settings file: it is cleared at every start anyway.
    MemoInfos->setReadOnly(true);
    MemoInfos->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A tool that repeats an error can write hundreds of thousands of lines: the log keeps the
    // newest ones, so that its memory and its cost stay bounded.
    MemoInfos->setMaximumBlockCount(LogMaximumLines);
    // The log is enabled again during an operation while the panels around it are not: it
    // keeps the colours of an enabled log, so that the progress stays readable.
    QPalette logPalette = MemoInfos->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText}) {
        logPalette.setColor(QPalette::Disabled, role, logPalette.color(QPalette::Active, role));
    }
    MemoInfos->setPalette(logPalette);
    new LogHighlighter(MemoInfos->document());
    logLayout->addWidget(MemoInfos, 1);

    Panel5 = addControl(newPanel(Panel4), "Panel5");
    Panel5->setFixedHeight(26);
    auto* buttonRow = new QHBoxLayout(Panel5);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    const QString buttonStyle =
        QStringLiteral("QPushButton { color: %5; background-color: %1; border: 1px solid %1;"
                       " border-radius: 3px; padding: 2px 10px; }"
                       "QPushButton:hover { border-color: %2; }"
                       "QPushButton:pressed { background-color: %3; }"
                       "QPushButton:focus { border-color: %2; }"
                       "QPushButton:disabled { color: %4; }")
            .arg(ButtonColour.name(), FrameColour.name(), ButtonColour.darker(110).name(),
                 FrameColour.lighter(170).name(), ButtonTextColour.name());
    const auto makeButtonIn = [&](QHBoxLayout* row, const char* name, const QString& caption,
                                  const QString& picture) {
        auto* button = static_cast<QPushButton*>(addControl(new QPushButton(caption, Panel5), name));
        button->setFlat(true);
        button->setFont(bold);
        button->setCursor(Qt::PointingHandCursor);
        if (!picture.isEmpty()) {
            button->setIcon(namedIcon(picture));
            button->setIconSize(QSize(18, 18));
        }
        button->setStyleSheet(buttonStyle);
        button->setMinimumHeight(24);
        row->addWidget(button);
        return button;
    };
    const auto makeButton = [&](const char* name, const QString& caption, const QString& picture) {
        return makeButtonIn(buttonRow, name, caption, picture);
    };
    buttonRow->addStretch(1);
    btnRestore = makeButton("btnRestore", QStringLiteral("&Restauration"), QStringLiteral("restore"));
    btnSauve = makeButton("btnSauve", QStringLiteral("&Sauvegarde"), QStringLiteral("save"));
    btnQuitter = makeButton("btnQuitter", QStringLiteral("&Quitter"), QStringLiteral("quit"));
    logLayout->addWidget(Panel5);
    btnEnregistrerJournal =
        makeButtonIn(localFileRow, "btnEnregistrerJournal", LogActions::SaveCaption, QString());
    localFileRow->addSpacing(6);
    btnCopierJournal = makeButtonIn(localFileRow, "btnCopierJournal", LogActions::CopyCaption, QString());
    LogActions::equip(*this);
    mainLayout->addWidget(Panel3, 1);
    // Not one of the controls the lock disables: it is how a running operation is stopped.
    Operation = new OperationPanel(this);
    mainLayout->addWidget(Operation);

    ibd_BASE = new TIBDatabase(this);
    ibd_BASE->setObjectName(QStringLiteral("ibd_BASE"));
    IBT_BASE = new TIBTransaction(this);
    IBT_BASE->setObjectName(QStringLiteral("IBT_BASE"));
    IBT_BASE->Params() = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                          QStringLiteral("nowait")};
    ibd_BASE->setDatabaseName(QStringLiteral("Lignorama.fdb"));
    ibd_BASE->Params() = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=utf8")};
    ibd_BASE->setLoginPrompt(false);
    ibd_BASE->setCreateIfNotExists(false);
    ibd_BASE->setDefaultTransaction(IBT_BASE);
    IBT_BASE->setDefaultDatabase(ibd_BASE);

    m_serviceWindows = new ServiceWindows(this);
    connect(m_serviceWindows, &ServiceWindows::progressWindowOpened, Operation, &OperationPanel::follow);
    UIBRestore = new TIBLocalDBSupport(this);
    UIBRestore->setFrontEnd(m_serviceWindows);
    UIBRestore->setObjectName(QStringLiteral("UIBRestore"));
    UIBRestore->setDatabase(ibd_BASE);
    UIBRestore->setDatabaseName(QStringLiteral("Lignorama.fdb"));
    UIBRestore->setOptions(TIBLocalDBSupport::AutoUpgrade | TIBLocalDBSupport::AllowDowngrade);
    UIBRestore->setRequiredVersionNo(0);
    UIBRestore->setMinimumVersionNo(0);
    UIBRestore->setUpgradeConfFile(QStringLiteral("upgrade.conf"));
    UIBRestore->setSectionHeaderTemplate(QStringLiteral("Version.%.3d"));
    UIBRestore->OnGetDatabaseName = [this](QString& databasePath) {
        databasePath = UIBRestoreGetDatabaseName();
    };

    OnFormInfoIni = new TOnFormInfoIni(this);
    OnFormInfoIni->setObjectName(QStringLiteral("OnFormInfoIni"));
    OnFormInfoIni->SaveEdits = {feTEdit, feTCheck, feTComboValue, feTComboBox, feTFileNameEdit, feTSpinEdit};
    OnFormInfoIni->SaveForm = {sfSavePos, sfSaveSize};

    // Keyboard order: top to bottom, as the window reads.
    const QList<QWidget*> tabOrder{btnAdminSettings,
                                   imInfos,
                                   edNomBase,
                                   btnSelectBase,
                                   edNomSauv,
                                   edNomSauv->browseButton(),
                                   btnSauvegardes,
                                   btnCopieAilleurs,
                                   btnSauvegardeAuto,
                                   cbFichierLocal,
                                   cbVerifierSauvegarde,
                                   cbGarderCalendrier,
                                   seGarderSauvegardes,
                                   btnEnregistrerJournal,
                                   btnCopierJournal,
                                   MemoInfos,
                                   btnRestore,
                                   btnSauve,
                                   btnQuitter};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    // The window opens on the field the user came for.
    edNomBase->setFocus();

    connect(static_cast<TChoiceCombo*>(edNomBase), &TChoiceCombo::entryChosen, this,
            &TFMain::edNomBaseCloseUp);
    connect(btnSelectBase, &QToolButton::clicked, this, &TFMain::btnSelectBaseClick);
    connect(btnSauve, &QPushButton::clicked, this, &TFMain::btnSauveClick);
    connect(btnRestore, &QPushButton::clicked, this, &TFMain::btnRestoreClick);
    connect(btnSauvegardes, &QToolButton::clicked, this, &TFMain::btnSauvegardesClick);
    connect(btnQuitter, &QPushButton::clicked, this, &TFMain::btnQuitterClick);
    connect(imInfos, &TClickablePicture::clicked, this, &TFMain::imInfosClick);
    connect(btnAdminSettings, &QToolButton::clicked, this, &TFMain::btnAdminSettingsClick);
}

// Proposes the database Lignorama itself uses and the ones it used recently.
void TFMain::readLignoramaRegistry() {
    using platform::RegistryHive;
    if (platform::registryKeyExists(RegistryHive::CurrentUser, LignoramaPathKey)) {
        edNomBase->setEditText(platform::readRegistryString(RegistryHive::CurrentUser, LignoramaPathKey,
                                                            QStringLiteral("PathFileNameBdd"))
                                   .value_or(QString()));
    }
    if (platform::registryKeyExists(RegistryHive::CurrentUser, LignoramaSettingsKey)) {
        // Filling the list must not replace the text just read: a combo box that receives its
        // first entry would otherwise select it.
        const QString text = edNomBase->currentText();
        for (int i = 0; i < edNomBase->maxVisibleItems(); ++i) {
            const QString name = platform::readRegistryString(RegistryHive::CurrentUser, LignoramaSettingsKey,
                                                              QStringLiteral("NomBase%1").arg(i))
                                     .value_or(QString());
            if (!name.isEmpty())
                edNomBase->addItem(name);
        }
        edNomBase->setCurrentIndex(-1);
        edNomBase->setEditText(text);
    }
    const QString backup = platform::backupNameFor(edNomBase->currentText(), nativeStyle());
    if (!backup.isEmpty())
        edNomSauv->setFileName(backup);
    m_followedDatabase = edNomBase->currentText();
}

void TFMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window given back by the window system after being minimized is not shown anew.
    if (event->spontaneous())
        return;
    UIBRestore->setEmptyDBArchive(QStringLiteral("Lignorama-updated.fdb"));
    // The field values restored from the settings file: the backup name belongs to this database.
    m_followedDatabase = edNomBase->currentText();
    MemoInfos->clear();
    if (m_checkAfterFirstPaint && windowHandle()) {
        // Opening the database loads the client library and starts the engine: the window is
        // painted first, the check follows at once.
        m_checkAfterFirstPaint = false;
        m_checkWaitsForPaint = true;
        m_cursorBeforeCheck = ScreenCursor();
        SetScreenCursor(Qt::WaitCursor);
        windowHandle()->installEventFilter(this);
        return;
    }
    checkShownDatabase();
}

void TFMain::checkShownDatabase() {
    // Read once here, once the window is up, so that no operation waits for the credential store.
    LoadAdminCredentials();
    StartupStep("credentials");
    // Before the check: a restore killed half-way may have left the name empty.
    settleInterruptedRestore();
    CheckSelectedDatabase();
    if (NoDatabaseKnown(*edNomBase))
        AppendLog(FirstRunHint());
    // A scheduled backup that failed while the window was closed is said at once, in words.
    const std::optional<automaticbackup::LastRun> lastRun = automaticbackup::lastRun();
    if (lastRun && lastRun->outcome == automaticbackup::LastRun::Outcome::Failed &&
        automaticbackup::saved().frequency != schedule::Frequency::Off)
        AppendLog(automaticFailureText(*lastRun));
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    if (m_checkWaitsForPaint && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        // The window paints while this event is handled; the check runs right after.
        m_checkWaitsForPaint = false;
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            StartupStep("first paint");
            checkShownDatabase();
            StartupStep("database checked");
            SetScreenCursor(m_cursorBeforeCheck);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TFMain::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (FBusy)
        event->ignore();
}

void TFMain::AppendLog(const QString& line) {
    AppendLogLines({line});
}

void TFMain::AppendLogLines(const QStringList& lines) {
    QStringList kept;
    kept.reserve(lines.size());
    for (QString line : lines) {
        // A carriage return kept at the end of a tool's line has nothing to show.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        kept.append(line);
    }
    // The keeper holds everything since the log was last cleared, whoever cleared it.
    if (MemoInfos->document()->isEmpty())
        m_logKeeper->restart();
    m_logKeeper->add(kept);
    // Lines beyond the log's cap would be dropped again at once: only the newest are added.
    const qsizetype first = std::max<qsizetype>(0, kept.size() - LogMaximumLines);
    // One insertion for the whole batch: one per line costs the log far more.
    MemoInfos->appendPlainText(QStringList(kept.mid(first)).join(QLatin1Char('\n')));
    // The newest line stays in sight while a tool writes, whatever the user scrolled to.
    MemoInfos->verticalScrollBar()->setValue(MemoInfos->verticalScrollBar()->maximum());
}

LogSink TFMain::logSink() {
    return LogSink([this](const QString& line) { AppendLog(line); },
                   [this](const QStringList& lines) { AppendLogLines(lines); });
}

QString TFMain::UIBRestoreGetDatabaseName() const {
    // Blanks typed around a name would otherwise make the attachment create and use another,
    // empty database while the operation believes it works on the one the name shows. A relative
    // name is the operation's own: the file of the working folder, by its full name.
    return backupnames::absoluteName(TrimmedText(edNomBase->currentText()));
}

void TFMain::CheckSelectedDatabase() {
    FAdminRights = true;
    FDatabaseOk = false;
    const QString name = edNomBase->currentText();
    const QFileInfo file(name);
    if (!name.isEmpty() && file.exists() && !file.isDir()) {
        FDatabaseOk =
            OpenAndCheckDatabase(*ibd_BASE, name, *IBT_BASE, QString(), ConnectionUser, ConnectionPassword,
                                 ConnectionRole, QStringLiteral("T_VERSION_BASE"), FAdminRights, this);
        // Only the outcome is kept: attached in-process, the database would stay locked against
        // every other program (Lignorama itself) while the window merely shows it. The backup
        // opens it again when it needs it.
        ibd_BASE->Close();
    }
    if (!FDatabaseOk)
        AppendLog(u_restorestrings::rb_cannot_connect);
}

void TFMain::edNomBaseCloseUp() {
    followChosenDatabase();
    CheckSelectedDatabase();
}

void TFMain::followChosenDatabase() {
    const QString chosen = edNomBase->currentText();
    const QString backup =
        followedBackupName(m_followedDatabase, chosen, edNomSauv->fileName(), nativeStyle());
    if (backup != edNomSauv->fileName())
        edNomSauv->setFileName(backup);
    m_followedDatabase = chosen;
}

// The database selection dialog. A new one for each selection starts without a file name
// (Qt keeps a name once typed); it opens in the folder where the previous one was left.
QFileDialog* TFMain::newOpenDialog(const QString& folder) {
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("OpenDialog"));
    ShowFileListInFrench(*dialog);
    dialog->setWindowTitle(QStringLiteral("Fichier de la base de données"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist: the check then says the database cannot be opened.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setSizeGripEnabled(true);
    dialog->setNameFilters(DatabaseFilters);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    return dialog;
}

void TFMain::btnSelectBaseClick() {
    const QString previousFolder = OpenDialog ? OpenDialog->directory().absolutePath() : QString();
    delete OpenDialog;
    OpenDialog = newOpenDialog(previousFolder);
    const QString text = edNomBase->currentText();
    if (!text.isEmpty() && QFileInfo(text).isDir()) {
        OpenDialog->setDirectory(text);
    } else {
        const QString folder = platform::folderPart(text, nativeStyle());
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            OpenDialog->setDirectory(folder);
            const QFileInfo file(text);
            if (file.exists() && !file.isDir())
                OpenDialog->selectFile(text);
        }
    }
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    edNomBase->setEditText(QDir::toNativeSeparators(OpenDialog->selectedFiles().first()));
    followChosenDatabase();
    CheckSelectedDatabase();
}

void TFMain::btnSauvegardeAutoClick() {
    // What the automatic backup backs up, and how: the window's fields and settings as they are.
    schedule::Schedule fromWindow;
    fromWindow.database = UIBRestoreGetDatabaseName();
    fromWindow.backupFile = backupnames::absoluteName(TrimmedText(edNomSauv->fileName()));
    fromWindow.verify = cbVerifierSauvegarde->isChecked();
    fromWindow.keepByCalendar = cbGarderCalendrier->isChecked();
    fromWindow.keep = seGarderSauvegardes->value();
    TAutomaticBackupDialog::execute(fromWindow, this);
    // Whatever OK did, or failed to do, the line says what is in place now.
    lbSauvegardeAuto->refresh();
}

void TFMain::imInfosClick() {
    MessageDialog(u_restorestrings::rb_infos, MessageKind::Information, buttons({OK}), this, BoldText);
}

void TFMain::btnQuitterClick() {
    close();
}
