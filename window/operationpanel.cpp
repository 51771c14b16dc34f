#include "window/operationpanel.h"

#include "dialogs/messagedialog.h"
#include "localdb/restoretarget.h"
#include "localdb/stoprequest.h"
#include "servicewindows/serviceprogresswindow.h"
#include "window/logmarks.h"

#include "platform/pathstyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

using operationpanel::ByteSteps;

namespace {
// The clock is shown again this often: twice a second keeps it at most half a second late.
constexpr int TickMs = 500;
const QString TablesFormat = QStringLiteral("%v / %m tables");
const QString BytesFormat = QStringLiteral("%p %");
const QString VerificationFormat = QStringLiteral("Vérification : %v / %m tables restaurées");
const char* const ConfirmStop = "Voulez-vous arrêter l'opération en cours ?\r\n"
                                "La sauvegarde ou la base de données existante ne sera pas modifiée.";
const QString ElapsedName = QStringLiteral("Durée écoulée");
const QString OutcomeObjectName = QStringLiteral("lblResultat");
const QString SucceededName = QStringLiteral("Opération réussie : ");

// The outcome line, for screen readers, as an alert: one that appears is read out at once,
// wherever the focus is. Its name is its text, without the tick a voice would spell out.
class OutcomeAccessible : public QAccessibleWidget {
public:
    explicit OutcomeAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        QString shown = static_cast<const QLabel*>(widget())->text();
        if (shown.startsWith(logmarks::SuccessMark))
            shown = SucceededName + shown.mid(logmarks::SuccessMark.size());
        return shown;
    }
};

QAccessibleInterface* outcomeAccessibleFactory(const QString& className, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (className == QLatin1String("QLabel") && label && label->objectName() == OutcomeObjectName)
        return new OutcomeAccessible(label);
    return nullptr;
}
} // namespace

qint64 expectedBackupBytes(const QString& backupFile, const QString& database) {
    const QFileInfo previous(backupFile);
    if (previous.isFile() && previous.size() > 0)
        return previous.size();
    if (platform::isLocalDatabasePath(database, platform::nativePathStyle()))
        return QFileInfo(database).isFile() ? QFileInfo(database).size() : 0;
    return 0;
}

namespace {
// Adds the time of the panel's following to measureNs, for the speed check.
struct CostMeter {
    QElapsedTimer clock;
    CostMeter() { clock.start(); }
    ~CostMeter() { OperationPanel::measureNs += clock.nsecsElapsed(); }
};
} // namespace

OperationPanel::OperationPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OperationPanel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("OperationProgress"));
    m_bar->setFormat(TablesFormat);
    m_bar->setAccessibleName(QStringLiteral("Avancement"));
    row->addWidget(m_bar, 1);
    // Shown only after a success: what was made, and the screen reader's announcement of it.
    static const bool outcomeFactoryInstalled = [] {
        QAccessible::installFactory(outcomeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(outcomeFactoryInstalled);
    m_outcome = new QLabel(this);
    m_outcome->setObjectName(OutcomeObjectName);
    m_outcome->setTextFormat(Qt::PlainText);
    m_outcome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_outcome->hide();
    row->addWidget(m_outcome, 1);
    m_elapsed = new QLabel(this);
    m_elapsed->setObjectName(QStringLiteral("lblDuree"));
    row->addWidget(m_elapsed);
    m_stopButton = new QPushButton(QStringLiteral("Arrêter"), this);
    m_stopButton->setObjectName(QStringLiteral("btnArreter"));
    m_stopButton->setToolTip(QStringLiteral("Arrête l'opération en cours (Échap)"));
    row->addWidget(m_stopButton);
    connect(m_stopButton, &QPushButton::clicked, this, &OperationPanel::askStop);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), parent, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &OperationPanel::askStop);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &OperationPanel::tick);
    m_stopButton->setEnabled(false);
    showElapsed();
}

void OperationPanel::begin() {
    delete m_stop;
    m_stop = new StopRequest(this);
    // Once the backup is in place a stop would change nothing: it is no longer offered.
    connect(m_stop, &StopRequest::settledNow, m_stopButton, [this] { m_stopButton->setEnabled(false); });
    // The copy to the second place can be stopped on its own.
    connect(m_stop, &StopRequest::reopenedNow, m_stopButton, [this] { m_stopButton->setEnabled(m_running); });
    m_measure = ProgressMeasure();
    m_bytes = 0;
    m_expectedBytes = 0;
    m_writtenBackup.clear();
    m_running = true;
    m_clock.start();
    m_tick.start();
    m_bar->setRange(0, 0);
    m_bar->setValue(0);
    m_tablesFormat = TablesFormat;
    m_bar->setFormat(m_tablesFormat);
    m_stopButton->setEnabled(true);
    m_outcome->hide();
    showElapsed();
}

void OperationPanel::finish(bool succeeded) {
    m_running = false;
    m_tick.stop();
    showElapsed();
    m_stopButton->setEnabled(false);
    m_writtenBackup.clear();
    if (succeeded) {
        const int total = m_measure.total() > 0 ? m_measure.total() : m_expectedBytes > 0 ? ByteSteps : 1;
        m_bar->setRange(0, total);
        m_bar->setValue(total);
    } else if (m_bar->maximum() == 0) {
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
    }
}

bool OperationPanel::stopped() const {
    return m_stop && m_stop->raised();
}

void OperationPanel::beginVerification(int tables) {
    if (!m_running)
        return;
    // The backup's measure is over: neither its lines nor its bytes count any more.
    m_measure = ProgressMeasure();
    m_measure.setKnownTotal(tables);
    m_writtenBackup.clear();
    m_bytes = 0;
    m_expectedBytes = 0;
    m_tablesFormat = VerificationFormat;
    m_bar->setFormat(m_tablesFormat);
    if (tables > 0)
        m_bar->setRange(0, tables);
    else
        m_bar->setRange(0, 0);
    m_bar->setValue(0);
    if (m_serviceWindow)
        m_serviceWindow->setStatus(QString::fromUtf8(operationpanel::VerificationStatus));
}

void OperationPanel::takeLine(const QString& line) {
    if (!measuring)
        return;
    const CostMeter meter;
    m_measure.take(line);
    showProgress();
}

void OperationPanel::takeBytes(qint64 done, qint64 expected) {
    if (!measuring)
        return;
    const CostMeter meter;
    m_bytes = done;
    m_expectedBytes = expected;
    showProgress();
}

void OperationPanel::followWrittenBackup(const QString& backupFile, qint64 expected) {
    m_writtenBackup = backupFile;
    m_expectedBytes = expected;
}

void OperationPanel::follow(ServiceProgressWindow* window) {
    if (!m_running)
        return; // a database made while one is being checked: nothing the user started
    connect(window, &ServiceProgressWindow::statusShown, this, &OperationPanel::takeLine);
    connect(window, &ServiceProgressWindow::stopAsked, this, &OperationPanel::askStop);
    // One stop, wherever it is asked for: this panel's "Arrêter" and Escape stay within reach
    // while the service's window shows (the window's lock holds its other controls).
    window->leaveOwnerReachable();
    m_serviceWindow = window;
}

void OperationPanel::askStop() {
    if (!m_running || m_asking || stopped() || !m_stop || m_stop->settled())
        return;
    m_asking = true;
    // Until the answer, the operation puts nothing in place: "Oui" must find the previous
    // backup as it was.
    const QPointer<StopRequest> stop = m_stop;
    stop->beginQuestion();
    const bool yes = MessageDialog(QString::fromUtf8(ConfirmStop), MessageKind::Confirmation,
                                   buttons({Yes, No}), window(), BoldText) == DialogResult::Yes;
    m_asking = false;
    // The operation may have ended while the question was open: nothing is left to stop then.
    if (stop)
        stop->answer(yes && m_running && stop == m_stop);
}

void OperationPanel::tick() {
    if (!measuring)
        return;
    const CostMeter meter;
    showElapsed();
    if (!m_writtenBackup.isEmpty()) {
        m_bytes = restoretarget::bytesWrittenBeside(m_writtenBackup);
        showProgress();
    }
}

void OperationPanel::showElapsed() {
    const QString shown = elapsedText(m_running || m_clock.isValid() ? m_clock.elapsed() : 0);
    if (shown == m_elapsed->text())
        return;
    m_elapsed->setText(shown);
    // The name a screen reader gives the clock carries its value: a name alone would hide it.
    m_elapsed->setAccessibleName(ElapsedName + QStringLiteral(" : ") + shown);
}

void OperationPanel::announceSuccess(const QString& outcomeLine) {
    m_outcome->setText(outcomeLine);
    m_outcome->setToolTip(outcomeLine);
    // Appearing is what makes a screen reader read an alert: shown again for each operation.
    m_outcome->hide();
    m_outcome->show();
    QAccessibleEvent named(m_outcome, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(m_outcome, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void OperationPanel::showProgress() {
    const int total = m_measure.total();
    // The tables, once they are known and the copy of their data has begun. A backup whose
    // tables were not counted beforehand only announces them as it goes: the bytes written
    // against the expected size say more, when that size is known.
    const bool tablesTellMore =
        m_measure.totalKnownInAdvance() || m_writtenBackup.isEmpty() || m_expectedBytes <= 0;
    if (tablesTellMore && total > 0 && m_measure.done() > 0) {
        if (m_bar->maximum() != total || m_bar->format() != m_tablesFormat) {
            m_bar->setFormat(m_tablesFormat);
            m_bar->setRange(0, total);
        }
        m_bar->setValue(m_measure.done());
        return;
    }
    // Otherwise the bytes against their expected size; busy while neither is known. An
    // estimate may fall short of the real size: the bar waits at its last step for the end.
    if (m_expectedBytes <= 0 || m_bytes <= 0)
        return;
    if (m_bar->maximum() != ByteSteps) {
        m_bar->setFormat(BytesFormat);
        m_bar->setRange(0, ByteSteps);
    }
    m_bar->setValue(int(qMin<qint64>(m_bytes * ByteSteps / m_expectedBytes, ByteSteps - 1)));
}
