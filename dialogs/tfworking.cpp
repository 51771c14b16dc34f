/*
 * Shows one frameless "please wait" window while the caller works, and records whether its cancel
 * button was clicked. ShowWorking creates the window on first use and afterwards only updates it;
 * HideWorking deletes it, which also gives the cursor back. The click is kept in a flag outside
 * the window, so it outlives HideWorking: the working code has to poll WorkingCancelRequested and
 * reset the flag with ClearWorkingCancelRequest.
 */
#include "dialogs/tfworking.h"

#include "dialogs/placement.h"
#include "dialogs/readablecolour.h"
#include "dialogs/tfmsg.h"
#include "dialogs/tfwbutton.h"
#include "dialogs/unite_messages.h"
#include "dialogs/working.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

using namespace unite_messages;

namespace {

const QColor frameColour(100, 85, 42);
constexpr int bevelWidth = 3;
constexpr int borderWidth = 3;

// Becomes null by itself when the window is deleted, which is how ShowWorking knows to create a
// new one.
QPointer<TFWorking> workingForm;
bool cancelRequested = false;

// The frame: a line, a raised bevel, a border of the frame colour and a lowered bevel.
class FramePanel : public QWidget {
public:
    explicit FramePanel(QWidget* parent) : QWidget(parent) {}

    // The pixels paintEvent covers on each side: 1 + 2 * 3 + 3 = 10. The layout uses it as its
    // margin, so the inner panel does not cover the frame.
    static int frameWidth() { return 1 + 2 * bevelWidth + borderWidth; }

protected:
    // Works from the outside in: each fill covers all that is left of the rectangle, and the next
    // one, drawn further in, leaves only a band of it visible.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QRect r = rect();
        painter.fillRect(r, frameColour.darker(160));
        r.adjust(1, 1, -1, -1);
        bevel(painter, r, frameColour.lighter(150), frameColour.darker(140));
        r.adjust(bevelWidth, bevelWidth, -bevelWidth, -bevelWidth);
        painter.fillRect(r, frameColour);
        r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
        bevel(painter, r, frameColour.darker(140), frameColour.lighter(150));
    }

private:
    // Draws one-pixel rings, each one pixel inside the last. The bottom and right edges come
    // second, so they own the top-right and bottom-left corners.
    static void bevel(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        for (int i = 0; i < bevelWidth; ++i) {
            const QRect ring = r.adjusted(i, i, -i, -i);
            painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), topLeft);
            painter.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), topLeft);
            painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), bottomRight);
            painter.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), bottomRight);
        }
    }
};

} // namespace

// The splash type also keeps ApplicationMainWindow from taking this window for the main one, as
// that accepts only Qt::Window.
TFWorking::TFWorking()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FWorking"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFixedWidth(372);
    setMinimumHeight(96);

    Panel1 = new FramePanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(Panel1);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumHeight(55);
    Panel2->setAutoFillBackground(true);
    auto* frameLayout = new QVBoxLayout(Panel1);
    const int frame = FramePanel::frameWidth();
    frameLayout->setContentsMargins(frame, frame, frame, frame);
    frameLayout->addWidget(Panel2);

    PleaseWait = new QLabel(gs_please_wait, Panel2);
    PleaseWait->setObjectName(QStringLiteral("PleaseWait"));
    PleaseWait->setTextFormat(Qt::PlainText);
    PleaseWait->setAlignment(Qt::AlignCenter);
    PleaseWait->setWordWrap(true);
    PleaseWait->setMinimumHeight(27);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(13); // a 16-pixel line
    bold.setBold(true);
    PleaseWait->setFont(bold);
    // The theme's text colour, unless it would not read on the window's own white.
    QPalette text = PleaseWait->palette();
    // The label draws its text with WindowText, so the colour chosen from the Text role is stored
    // there.
    text.setColor(QPalette::WindowText,
                  readablecolour::readableOn(text.color(QPalette::Text), text.color(QPalette::Window)));
    PleaseWait->setPalette(text);

    PanCancel = new QWidget(Panel2);
    PanCancel->setObjectName(QStringLiteral("PanCancel"));
    // The 32-pixel button plus the 4-pixel margin below it.
    PanCancel->setFixedHeight(36);
    PanCancel->hide();
    BtnCancel = new TFWCancel(PanCancel);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setFixedSize(98, 32);
    BtnCancel->setGlyphSize(24);
    BtnCancel->setCursor(Qt::PointingHandCursor);
    BtnCancel->setToolTip(gs_cancel_stops_work_asap);
    // The button's own click handler does nothing here, because its modal result stays None; this
    // slot is the whole effect of a click.
    connect(BtnCancel, &QPushButton::clicked, this, &TFWorking::BtnCancelClick);
    auto* cancelLayout = new QHBoxLayout(PanCancel);
    cancelLayout->setContentsMargins(0, 0, 0, 4);
    cancelLayout->addWidget(BtnCancel, 0, Qt::AlignHCenter | Qt::AlignBottom);

    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->addWidget(PleaseWait);
    panelLayout->addWidget(PanCancel);

    // Comes last because it sizes the window from the finished layouts before centring it.
    FormCreate();
}

// Takes back the one override cursor that FormCreate pushed; the two calls must stay paired, since
// Qt keeps these cursors on a stack.
TFWorking::~TFWorking() {
    hide();
    QApplication::restoreOverrideCursor();
}

// Runs once per window, so later changes of text or button resize it without centring it again.
void TFWorking::FormCreate() {
    adjustSize();
    QWidget* anchor = QApplication::activeWindow();
    if (!anchor)
        anchor = ApplicationMainWindow();
    QRect placed;
    if (anchor) {
        placed = CentredOn(frameGeometry().size(), anchor->frameGeometry());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        placed = CentredOn(frameGeometry().size(), screen->availableGeometry());
    }
    // With neither an anchor nor a screen the rectangle is still the default, invalid one, and the
    // window is not moved.
    if (placed.isValid())
        move(placed.topLeft());
    // Held until the window is destroyed, whatever is shown in between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// The width is fixed, so a longer text wraps and adjustSize changes only the height.
void TFWorking::setText(const QString& text) {
    setWindowTitle(text);
    PleaseWait->setText(text);
    adjustSize();
}

// Enables the button again after an earlier click, but leaves the recorded request as it is.
void TFWorking::setCancelOffered(bool offered) {
    BtnCancel->setEnabled(true);
    PanCancel->setVisible(offered);
    adjustSize();
}

// Only records the request; nothing is interrupted here. The button stays disabled until the next
// setCancelOffered.
void TFWorking::BtnCancelClick() {
    cancelRequested = true;
    BtnCancel->setEnabled(false);
}

TFWorking* WorkingForm() {
    return workingForm.data();
}

ShowWorkingProc ShowWorkingHandler;
HideWorkingProc HideWorkingHandler;

bool WorkingCancelRequested() {
    return cancelRequested;
}
// ShowWorking does not do this, so without this call a new job would still see the click made
// during an earlier one.
void ClearWorkingCancelRequest() {
    cancelRequested = false;
}

// Calling it again while the window is up changes the text and the button but keeps the position
// and the single wait cursor. User input is left queued by the event processing here, so a click
// on the cancel button is only delivered when events are processed elsewhere without that
// exclusion.
void ShowWorking(const QString& text, bool cancelButton) {
    if (!workingForm)
        workingForm = new TFWorking;
    workingForm->setCancelOffered(cancelButton);
    workingForm->setText(text);
    workingForm->show();
    workingForm->raise();
    workingForm->repaint();
    // The caller goes on working at once: let the window reach the screen first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Does nothing when no window exists, so it can be called more than once.
void HideWorking() {
    delete workingForm.data();
}
