#include "window/backuplistwindow.h"

#include "dialogs/messagedialog.h"
#include "dialogs/readablecolour.h"
#include "ops/backuprecord.h"
#include "ops/operationjournal.h"
#include "ops/secondplacesettings.h"
#include "platform/pathstyle.h"
#include "text/agetext.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Reading = QStringLiteral("lecture…");
const QString Unreadable = QStringLiteral("illisible");
// Rows shown without scrolling when the window opens; more scroll.
constexpr int RowsShown = 10;
// Whether a row's verdict has come: an item's data in the state column.
constexpr int VerdictRole = Qt::UserRole;

// What the state column shows for a verdict: a damaged backup says so in words, not only in red.
struct ShownVerdict {
    QString text;
    QString detail; // the tooltip: why, when there is more to say
    bool damaged = false;
};

ShownVerdict shown(const backuprecord::Verdict& verdict, const backuphistory::Entry& entry) {
    using backuprecord::State;
    ShownVerdict result;
    result.damaged = verdict.state == State::Modified || verdict.state == State::FoundBad;
    result.text = result.damaged ? QStringLiteral("endommagée : ") + verdict.text : verdict.text;
    if (verdict.state == State::FoundBad && entry.record && entry.record->verification)
        result.detail = entry.record->verification->reason;
    else if (!entry.recordProblem.isEmpty())
        result.detail = entry.recordProblem;
    return result;
}

// Reads the entry's bytes when its record needs them (a record of another size has already
// said enough): run by the reading thread, never by the window's.
ShownVerdict readVerdict(const backuphistory::Entry& entry) {
    QString sha256;
    if (entry.record && entry.record->size == entry.size) {
        QString problem;
        sha256 = backuprecord::sha256Of(entry.path, &problem);
        // Not a verdict: nothing says that the bytes changed.
        if (sha256.isEmpty())
            return {Unreadable, problem, false};
    }
    return shown(backuprecord::verdictOf(entry.record, entry.size, sha256), entry);
}

// Every text the entry's state can show, so that its column is wide enough from the start.
QStringList possibleStates(const backuphistory::Entry& entry) {
    QStringList texts{Reading, Unreadable};
    const QString same = entry.record ? entry.record->sha256 : QString();
    texts << shown(backuprecord::verdictOf(entry.record, entry.size, same), entry).text;
    texts << shown(backuprecord::verdictOf(entry.record, entry.size, QStringLiteral("-")), entry).text;
    return texts;
}

QString kindText(const backuphistory::Entry& entry) {
    if (entry.offThisComputer)
        return entry.keptForGood() ? QStringLiteral("hors de cet ordinateur, conservée")
                                   : QStringLiteral("hors de cet ordinateur");
    if (entry.current)
        return entry.keptForGood() ? QStringLiteral("actuelle, conservée") : QStringLiteral("actuelle");
    return entry.keptForGood() ? QStringLiteral("copie conservée") : QStringLiteral("copie");
}

QString ageOf(const QDateTime& made) {
    const QString age = ageText(made, QDateTime::currentDateTime());
    return age.isEmpty() ? QStringLiteral("date future") : age;
}

QPushButton* newButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TBackupListWindow::TBackupListWindow(const QString& backupFile, QWidget* owner)
    : QDialog(owner), m_backupFile(backupFile) {
    setObjectName(QStringLiteral("FBackupList"));
    setWindowTitle(QStringLiteral("Sauvegardes de cette base"));
    setModal(true);
    setSizeGripEnabled(true);

    lbFichier =
        new QLabel(QStringLiteral("Fichier de sauvegarde : ") + QDir::toNativeSeparators(backupFile), this);
    lbFichier->setObjectName(QStringLiteral("lbFichier"));
    lbFichier->setWordWrap(true);
    lbFichier->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lvSauvegardes = new QTreeWidget(this);
    lvSauvegardes->setObjectName(QStringLiteral("lvSauvegardes"));
    lvSauvegardes->setAccessibleName(QStringLiteral("Sauvegardes"));
    lvSauvegardes->setColumnCount(ColumnCount);
    lvSauvegardes->setHeaderLabels({QStringLiteral("Sauvegarde"), QStringLiteral("Date"),
                                    QStringLiteral("Âge"), QStringLiteral("Taille"), QStringLiteral("État")});
    lvSauvegardes->setRootIsDecorated(false);
    lvSauvegardes->setUniformRowHeights(true);
    lvSauvegardes->setAllColumnsShowFocus(true);
    lvSauvegardes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSauvegardes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSauvegardes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSauvegardes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lvSauvegardes->header()->setStretchLastSection(true);
    lvSauvegardes->header()->setSectionsMovable(false);

    lbAucune = new QLabel(this);
    lbAucune->setObjectName(QStringLiteral("lbAucune"));
    lbAucune->setWordWrap(true);

    btnVerifier = newButton(QStringLiteral("&Vérifier"), "btnVerifier", this);
    btnVerifier->setToolTip(QStringLiteral(
        "Compare la sauvegarde à sa fiche (empreinte SHA-256), puis la restaure à l'essai dans un "
        "dossier temporaire ; la fiche garde le résultat."));
    // Enter starts no restore: at most a verification, which changes no database.
    btnVerifier->setDefault(true);
    btnRestaurer = newButton(QStringLiteral("&Restaurer cette sauvegarde"), "btnRestaurer", this);
    btnRestaurer->setToolTip(QStringLiteral(
        "Restaure cette sauvegarde dans la base de données de la fenêtre principale, comme le bouton "
        "Restauration : dans une nouvelle base, ou après avoir mis l'ancienne de côté."));
    btnConserver = newButton(QStringLiteral("&Conserver"), "btnConserver", this);
    btnOuvrirDossier = newButton(QStringLiteral("&Ouvrir le dossier"), "btnOuvrirDossier", this);
    btnOuvrirDossier->setToolTip(
        QStringLiteral("Ouvre le dossier des sauvegardes dans le gestionnaire de fichiers"));
    btnFermer = newButton(QStringLiteral("&Fermer"), "btnFermer", this);

    auto* buttonRow = new QHBoxLayout;
    m_buttonRow = buttonRow;
    buttonRow->setSpacing(6);
    buttonRow->addWidget(btnVerifier);
    buttonRow->addWidget(btnRestaurer);
    buttonRow->addWidget(btnConserver);
    buttonRow->addWidget(btnOuvrirDossier);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnFermer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(lbFichier);
    layout->addWidget(lvSauvegardes, 1);
    layout->addWidget(lbAucune, 1);
    layout->addLayout(buttonRow);

    connect(lvSauvegardes, &QTreeWidget::currentItemChanged, this, &TBackupListWindow::followSelection);
    connect(btnVerifier, &QPushButton::clicked, this, [this] { choose(Action::Verify); });
    connect(btnRestaurer, &QPushButton::clicked, this, [this] { choose(Action::Restore); });
    connect(btnConserver, &QPushButton::clicked, this, &TBackupListWindow::toggleKeep);
    connect(btnOuvrirDossier, &QPushButton::clicked, this, &TBackupListWindow::openFolder);
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::reject);

    // The copies of the second place too, when its disk is there.
    m_entries = backuphistory::entriesOf(backupFile, secondplacesettings::foundFolder());
    fillTable();
    fitToContents();
    startReading();
}

TBackupListWindow::~TBackupListWindow() {
    stopReading();
}

void TBackupListWindow::fillTable() {
    if (m_entries.isEmpty()) {
        lvSauvegardes->hide();
        const bool onServer = platform::databaseNameForm(m_backupFile, platform::nativePathStyle()) ==
                              platform::DatabaseNameForm::HostPath;
        lbAucune->setText(onServer
                              ? QStringLiteral("Ce fichier de sauvegarde est sur le serveur : ses "
                                               "sauvegardes ne peuvent pas être listées depuis ce poste.")
                              : QStringLiteral("Aucune sauvegarde dans ce fichier pour le moment : la "
                                               "prochaine sauvegarde le créera."));
        followSelection();
        btnFermer->setFocus();
        return;
    }
    lbAucune->hide();
    for (int row = 0; row < m_entries.size(); ++row) {
        auto* item = new QTreeWidgetItem(lvSauvegardes);
        item->setText(StateColumn, Reading);
        item->setData(StateColumn, VerdictRole, false);
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        fillRow(row);
    }
    lvSauvegardes->setCurrentItem(lvSauvegardes->topLevelItem(0));
    // The user arrives on the table: the arrows choose a backup at once.
    lvSauvegardes->setFocus();
}

void TBackupListWindow::fillRow(int row) {
    const backuphistory::Entry& entry = m_entries.at(row);
    QTreeWidgetItem* item = lvSauvegardes->topLevelItem(row);
    item->setText(KindColumn, kindText(entry));
    item->setText(DateColumn, backuprecord::shownDate(entry.made));
    item->setText(AgeColumn, ageOf(entry.made));
    item->setText(SizeColumn, operationjournal::sizeText(entry.size));
    for (int column = 0; column < StateColumn; ++column)
        item->setToolTip(column, QDir::toNativeSeparators(entry.path));
}

void TBackupListWindow::fitToContents() {
    // Measured with the style and the fonts the window will show.
    ensurePolished();
    if (m_entries.isEmpty()) {
        // Wide enough for the sentence that says so to read on one or two lines.
        const int width = qMax(minimumSizeHint().width(), 600);
        resize(width, layout()->totalHeightForWidth(width));
        return;
    }
    // Each column as wide as its widest text, the state's included before the verdicts come:
    // the window does not grow under the user's eyes.
    const QFontMetrics metrics(lvSauvegardes->font());
    // The room an item takes around its text (its margins, the focus frame).
    const int padding = 2 * (lvSauvegardes->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 12;
    QHeaderView* header = lvSauvegardes->header();
    int tableWidth = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        int widest = header->sectionSizeHint(column);
        for (int row = 0; row < m_entries.size(); ++row) {
            QStringList texts{lvSauvegardes->topLevelItem(row)->text(column)};
            if (column == StateColumn)
                texts = possibleStates(m_entries.at(row));
            for (const QString& text : std::as_const(texts))
                widest = qMax(widest, metrics.horizontalAdvance(text) + padding);
        }
        header->resizeSection(column, widest);
        tableWidth += widest;
    }
    const int frame = 2 * lvSauvegardes->frameWidth();
    const int rows = qMin<int>(int(m_entries.size()), RowsShown);
    const int rowHeight = lvSauvegardes->sizeHintForRow(0);
    // Room for the vertical scroll bar whether it shows or not: a table a few pixels short of it
    // would show both scroll bars, each taking the room the other lacks.
    const int scrollBar = lvSauvegardes->verticalScrollBar()->sizeHint().width();
    lvSauvegardes->setMinimumHeight(header->sizeHint().height() + rowHeight * qMin(rows, 3) + frame);
    const QSize table(tableWidth + frame + scrollBar,
                      header->sizeHint().height() + rowHeight * rows + frame + 2);

    auto* content = static_cast<QBoxLayout*>(layout());
    const QMargins margins = content->contentsMargins();
    int width = qMax(table.width() + margins.left() + margins.right(), content->minimumSize().width());
    // The path above the table wraps at the window's width; the buttons keep their height.
    const int inner = width - margins.left() - margins.right();
    int height = margins.top() + lbFichier->heightForWidth(inner) + content->spacing() + table.height() +
                 content->spacing() + m_buttonRow->sizeHint().height() + margins.bottom();
    // What the layout gives the table tells what the estimate missed (a label's wrapping, a
    // style's spacing): the window grows by that much.
    resize(width, height);
    content->activate();
    width += qMax(0, table.width() - lvSauvegardes->width());
    height += qMax(0, table.height() - lvSauvegardes->height());
    // Never beyond the screen: the table then scrolls.
    if (const QScreen* screen = this->screen()) {
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
        height = qMin(height, screen->availableGeometry().height() * 9 / 10);
    }
    resize(width, height);
}

void TBackupListWindow::startReading() {
    if (m_entries.isEmpty())
        return;
    m_reader.reset(QThread::create([this, entries = m_entries] {
        for (int row = 0; row < entries.size(); ++row) {
            const ShownVerdict verdict = readVerdict(entries.at(row));
            // An interrupted read says nothing of the bytes, and nobody waits for the rest.
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            QMetaObject::invokeMethod(
                this,
                [this, row, verdict] { showVerdict(row, verdict.text, verdict.detail, verdict.damaged); },
                Qt::QueuedConnection);
        }
    }));
    m_reader->start(QThread::LowPriority);
}

void TBackupListWindow::stopReading() {
    if (!m_reader)
        return;
    m_reader->requestInterruption();
    m_reader->wait();
    m_reader.reset();
}

bool TBackupListWindow::readingVerdicts() const {
    return m_reader && m_reader->isRunning();
}

void TBackupListWindow::showVerdict(int row, const QString& text, const QString& detail, bool damaged) {
    QTreeWidgetItem* item = lvSauvegardes->topLevelItem(row);
    if (!item)
        return;
    item->setText(StateColumn, text);
    item->setToolTip(StateColumn, detail.isEmpty() ? text : text + QStringLiteral("\n") + detail);
    item->setData(StateColumn, VerdictRole, true);
    if (damaged) {
        // Red as well, readable on the table's own background.
        const QColor base = lvSauvegardes->palette().color(QPalette::Base);
        item->setForeground(StateColumn, readablecolour::readableOn(QColor(176, 0, 0), base));
    }
}

int TBackupListWindow::selectedRow() const {
    QTreeWidgetItem* item = lvSauvegardes->currentItem();
    return item ? lvSauvegardes->indexOfTopLevelItem(item) : -1;
}

void TBackupListWindow::followSelection() {
    const int row = selectedRow();
    const bool chosen = row >= 0;
    btnVerifier->setEnabled(chosen);
    btnRestaurer->setEnabled(chosen);
    btnOuvrirDossier->setEnabled(QFileInfo(QFileInfo(m_backupFile).absolutePath()).isDir());
    const bool kept = chosen && m_entries.at(row).keptForGood();
    btnConserver->setText(kept ? QStringLiteral("&Ne plus conserver") : QStringLiteral("&Conserver"));
    // The backup itself is replaced by the next one whatever its record says: only a dated copy
    // can be kept for good. A mark that it carries already can still be taken off.
    const bool current = chosen && m_entries.at(row).current;
    btnConserver->setEnabled(chosen && (kept || !current));
    btnConserver->setToolTip(
        current && !kept
            ? QStringLiteral("La sauvegarde actuelle est remplacée par la prochaine : seules ses copies "
                             "datées peuvent être conservées.")
            : QStringLiteral("Une sauvegarde conservée n'est jamais supprimée, quelle que soit la règle "
                             "qui garde les copies."));
}

void TBackupListWindow::choose(Action action) {
    const int row = selectedRow();
    if (row < 0)
        return;
    m_action = action;
    m_chosen = m_entries.at(row).path;
    accept();
}

void TBackupListWindow::toggleKeep() {
    const int row = selectedRow();
    if (row < 0)
        return;
    backuphistory::Entry& entry = m_entries[row];
    const bool keep = !entry.keptForGood();
    // A backup without a record is read to make one: the window answers meanwhile, and nothing in
    // it is pressed twice.
    QWidget* focused = focusWidget();
    setEnabled(false);
    const QString problem = backuprecord::setKeep(entry.path, keep);
    setEnabled(true);
    if (focused)
        focused->setFocus();
    const backuprecord::ReadResult read = backuprecord::read(entry.path);
    entry.record = read.record;
    entry.recordProblem = read.problem;
    fillRow(row);
    followSelection();
    if (!problem.isEmpty()) {
        MessageDialog((keep ? QStringLiteral("Cette sauvegarde n'a pas pu être marquée « Conserver » : %1")
                            : QStringLiteral("La marque « Conserver » n'a pas pu être retirée : %1"))
                          .arg(problem),
                      MessageKind::Error, buttons({OK}), this, BoldText);
    }
}

void TBackupListWindow::openFolder() {
    const QString folder = QFileInfo(m_backupFile).absolutePath();
    const QString shownFolder = QDir::toNativeSeparators(folder);
    QString problem;
    if (!QFileInfo(folder).isDir())
        problem = QStringLiteral("Le dossier %1 n'existe pas.").arg(shownFolder);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        problem = QStringLiteral("Le dossier %1 n'a pas pu être ouvert : aucun gestionnaire de fichiers ne "
                                 "répond sur ce poste.")
                      .arg(shownFolder);
    if (!problem.isEmpty())
        MessageDialog(problem, MessageKind::Error, buttons({OK}), this, BoldText);
}

void TBackupListWindow::done(int result) {
    stopReading();
    QDialog::done(result);
}
