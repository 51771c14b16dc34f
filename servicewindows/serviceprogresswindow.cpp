#include "servicewindows/serviceprogresswindow.h"

#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ServiceProgressWindow::ServiceProgressWindow(const QString& title, QWidget* owner, bool withProgressBar)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("ServiceProgressWindow"));
    setModal(true);
    // Without a title bar the caption is still what the window list and screen readers announce.
    setWindowTitle(title);
    setAccessibleName(title);

    // Without a title bar the window needs an edge of its own to stand out.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    m_frameLayout = layout;
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);

    m_title = new QLabel(title, frame);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    m_statusLabel = new QLabel(frame);
    m_statusLabel->setObjectName(QStringLiteral("lblStatus"));
    // Its name is the work in progress; the line it shows changes with each step.
    m_statusLabel->setAccessibleName(title);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusLabel->setMinimumHeight(m_statusLabel->fontMetrics().height() + 4);
    layout->addWidget(m_statusLabel);

    if (withProgressBar) {
        m_progress = new QProgressBar(frame);
        m_progress->setObjectName(QStringLiteral("ProgressBar"));
        m_progress->setTextVisible(false);
        m_progress->setAccessibleName(title);
        layout->addWidget(m_progress);
    }

    setFixedWidth(480);
    adjustSize();
    setFixedHeight(sizeHint().height());
}

QString ServiceProgressWindow::title() const {
    return m_title->text();
}

void ServiceProgressWindow::setStatus(const QString& text) {
    m_status = text;
    showElidedStatus();
    emit statusShown(text);
}

void ServiceProgressWindow::setProgress(int done, int total) {
    if (!m_progress)
        return;
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(qBound(0, done, qMax(total, 1)));
}

void ServiceProgressWindow::allowStop() {
    if (m_stopButton)
        return;
    m_stopButton = new QPushButton(QStringLiteral("Arrêter"), this);
    m_stopButton->setObjectName(QStringLiteral("btnArreter"));
    m_stopButton->setAutoDefault(false);
    m_stopButton->setToolTip(QStringLiteral("Arrête l'opération en cours (Échap)"));
    connect(m_stopButton, &QPushButton::clicked, this, &ServiceProgressWindow::stopAsked);
    m_frameLayout->addWidget(m_stopButton, 0, Qt::AlignRight);
    // The frame tells the window of its new size only later, through an event: the window
    // would keep its old height and squash the button into a line.
    m_frameLayout->activate();
    layout()->invalidate();
    setFixedHeight(QWIDGETSIZE_MAX);
    setMinimumHeight(0);
    adjustSize();
    setFixedHeight(sizeHint().height());
}

void ServiceProgressWindow::forbidStop() {
    m_stopForbidden = true;
    if (m_stopButton)
        m_stopButton->setEnabled(false);
}

int ServiceProgressWindow::run() {
    if (!m_ownerReachable)
        return exec();
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::exit);
    setWindowModality(Qt::NonModal);
    show();
    return loop.exec();
}

void ServiceProgressWindow::finish(int result) {
    m_finished = true;
    done(result);
}

void ServiceProgressWindow::reject() {
    if (m_finished)
        QDialog::reject();
    else if (m_stopButton && !m_stopForbidden)
        emit stopAsked();
}

void ServiceProgressWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    showElidedStatus();
}

void ServiceProgressWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void ServiceProgressWindow::showElidedStatus() {
    // One line: a long output line is cut in its middle rather than widening the window.
    const QString oneLine = QString(m_status).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    m_statusLabel->setText(
        m_statusLabel->fontMetrics().elidedText(oneLine, Qt::ElideMiddle, qMax(m_statusLabel->width(), 50)));
    // A screen reader reads the whole line, not the shortened one.
    m_statusLabel->setAccessibleDescription(oneLine);
}
