#include "dialogs/tfmsg.h"

#include "dialogs/buttontable.h"
#include "dialogs/loadnamedimage.h"
#include "dialogs/placement.h"
#include "dialogs/readablecolour.h"
#include "dialogs/tfwbutton.h"
#include "dialogs/unite_messages.h"
#include "dialogs/working.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

using namespace unite_messages;

namespace {

constexpr int messageMinimumWidth = 286;
constexpr int messageMinimumHeight = 20;
constexpr int pictureSize = 32;
// The warning above a question: dark red on a pale background, both set together so that it
// reads the same under any desktop theme, with a little room around its text.
const QColor warningText(150, 0, 0);
const QColor warningBackground(255, 238, 225);
constexpr int warningMargin = 4;
constexpr int warningGap = 8;
// What the window needs around the message: the picture column, the margins and a frame.
constexpr int messageWindowChrome = 32 + 14 + 14 + 18 + 24;

QFont formFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QWidget* plainPanel(const QString& name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

// The text as the label shows it: "\r\n" is one line break, a lone "\r" breaks nothing.
QString displayedText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The text with break opportunities inside the words that are wider than width (a long path,
// blanks nowhere): after each path separator, and after every character of a piece still too wide.
// A wrapped line may then break there instead of running past the window's edge.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width) {
    const QChar breakHere(0x200B); // zero-width space: a break opportunity that shows nothing
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) <= width)
                continue;
            QString broken;
            QString piece;
            const auto flush = [&] {
                if (metrics.horizontalAdvance(piece) > width) {
                    for (const QChar c : std::as_const(piece)) {
                        broken += c;
                        broken += breakHere;
                    }
                } else {
                    broken += piece;
                }
                piece.clear();
            };
            for (const QChar c : std::as_const(word)) {
                piece += c;
                if (c == QLatin1Char('\\') || c == QLatin1Char('/')) {
                    flush();
                    broken += breakHere;
                }
            }
            flush();
            word = broken;
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

// Sizes one label of the message and answers its height. A line wider than room would push the
// buttons out of reach: only then is the text wrapped, at a width the screen can show.
int fitLabel(QLabel* label, int room) {
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    const int frame = 2 * label->margin();
    int widestLine = 0;
    for (const QString& line : lines)
        widestLine = qMax(widestLine, metrics.horizontalAdvance(line));
    if (widestLine + frame > room) {
        label->setWordWrap(true);
        label->setFixedWidth(qMax(room, messageMinimumWidth));
        label->setText(BreakableText(label->text(), metrics, label->width() - frame));
        return label->heightForWidth(label->width());
    }
    return qMax(static_cast<int>(lines.size()) * metrics.lineSpacing() + frame, messageMinimumHeight);
}

} // namespace

MessageKindLook LookOfKind(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return {QStringLiteral("mwarning"), gs_warning};
    case MessageKind::Information:
        return {QStringLiteral("minfo"), gs_information};
    case MessageKind::Confirmation:
        return {QStringLiteral("mconfirm"), gs_confirmation};
    case MessageKind::Error:
        break;
    }
    return {QStringLiteral("merror"), gs_error_caption};
}

QWidget* ApplicationMainWindow() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}

TFMsg::TFMsg(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FMsg"));
    setWindowTitle(QStringLiteral("FMsg"));
    setFont(formFont());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    p_Main = plainPanel(QStringLiteral("p_Main"), this);
    QPalette highlight = p_Main->palette();
    highlight.setColor(QPalette::Window, highlight.color(QPalette::Light));
    // A theme's text colour is made for its window colour, not for its highlight: kept only
    // when it reads there.
    highlight.setColor(QPalette::WindowText, readablecolour::readableOn(highlight.color(QPalette::WindowText),
                                                                        highlight.color(QPalette::Light)));
    p_Main->setPalette(highlight);
    p_Main->setAutoFillBackground(true);
    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(p_Main);
    formLayout->setSizeConstraint(QLayout::SetFixedSize);

    p_Msg = plainPanel(QStringLiteral("p_Msg"), p_Main);
    PanelButtons = plainPanel(QStringLiteral("PanelButtons"), p_Main);
    auto* mainLayout = new QVBoxLayout(p_Main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(p_Msg);
    mainLayout->addWidget(PanelButtons);

    Image = new QLabel(p_Msg);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedWidth(pictureSize);
    Image->setMinimumHeight(pictureSize);
    Image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    PanelMsg = plainPanel(QStringLiteral("PanelMsg"), p_Msg);
    lbMsg = new QLabel(PanelMsg);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    // The message is shown as written: no markup, no wrapping (its own line breaks make the lines).
    lbMsg->setTextFormat(Qt::PlainText);
    lbMsg->setWordWrap(false);
    lbMsg->setMinimumSize(messageMinimumWidth, messageMinimumHeight);
    lbMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    lbAvertissement = new QLabel(PanelMsg);
    lbAvertissement->setObjectName(QStringLiteral("lbAvertissement"));
    lbAvertissement->setTextFormat(Qt::PlainText);
    lbAvertissement->setWordWrap(false);
    lbAvertissement->setMargin(warningMargin);
    QPalette warning = lbAvertissement->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        warning.setColor(group, QPalette::WindowText, warningText);
        warning.setColor(group, QPalette::Window, warningBackground);
    }
    lbAvertissement->setPalette(warning);
    lbAvertissement->setAutoFillBackground(true);
    lbAvertissement->hide();

    auto* messageLayout = new QVBoxLayout(PanelMsg);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(warningGap);
    messageLayout->addWidget(lbAvertissement);
    messageLayout->addWidget(lbMsg);

    auto* msgLayout = new QHBoxLayout(p_Msg);
    msgLayout->setContentsMargins(14, 14, 18, 14);
    msgLayout->setSpacing(14);
    msgLayout->addWidget(Image, 0, Qt::AlignTop);
    msgLayout->addWidget(PanelMsg, 1);

    auto* buttonsLayout = new QHBoxLayout(PanelButtons);
    buttonsLayout->setContentsMargins(10, 4, 10, 10);
    buttonsLayout->setSpacing(6);
    buttonsLayout->addStretch(1);
}

void TFMsg::setMessage(const QString& text, const MessageOptions& options) {
    m_text = text;
    QString message = displayedText(text);
    QString warning;
    if (options.warningFirst) {
        const qsizetype blankLine = message.indexOf(QLatin1String("\n\n"));
        if (blankLine > 0) {
            warning = message.left(blankLine);
            message = message.mid(blankLine + 2);
        }
    }
    lbMsg->setText(message);
    const TextStyle style = options.style;
    QFont font = lbMsg->font();
    font.setBold(style & (1u << Bold));
    font.setItalic(style & (1u << Italic));
    font.setUnderline(style & (1u << Underline));
    font.setStrikeOut(style & (1u << StrikeOut));
    lbMsg->setFont(font);
    // The warning is read first and stands out from the question whatever the text's style.
    lbAvertissement->setText(warning);
    font.setBold(true);
    lbAvertissement->setFont(font);
    lbAvertissement->setVisible(!warning.isEmpty());
}

void TFMsg::build(DialogButtons set, MessageKind kind, QWidget* owner, DialogResult defaultAnswer) {
    FButtons = set;
    FKind = kind;
    FOwnerForm = owner ? owner->window() : nullptr;

    const QList<MessageButtonInfo> chosen = MessageButtonsInCreationOrder(set);
    const DialogResult startOn = DefaultResultFor(set, defaultAnswer);
    int minimumWidth = 20;
    int number = 0;
    for (const MessageButtonInfo& info : chosen) {
        ++number;
        auto* button = new TFWButton(PanelButtons);
        button->setObjectName(QStringLiteral("Button%1").arg(number));
        QIcon glyph;
        LoadNamedImage(glyph, info.glyph);
        button->setGlyph(glyph);
        button->setFixedHeight(TFWButton::StandardHeight);
        button->setGlyphSize(TFWButton::StandardHeight - 2);
        button->setText(info.caption);
        button->setModalResult(info.result);
        if (info.result == startOn) {
            button->setDefault(true);
            button->setFocus();
            FEnterResult = info.result;
        }
        // With two buttons the second one refuses; with three or more Escape answers nothing,
        // so that a choice among several is always made on purpose.
        if (chosen.size() == 2 && number == 2) {
            button->setCancel(true);
            FEscapeResult = info.result;
        }
        button->setFixedWidth(button->fittingWidth());
        PanelButtons->layout()->addWidget(button);
        minimumWidth += button->width();
    }
    if (number > 0)
        minimumWidth += 4;
    else
        PanelButtons->hide();
    if (p_Main->minimumWidth() < minimumWidth)
        p_Main->setMinimumWidth(minimumWidth);

    const MessageKindLook look = LookOfKind(kind);
    setWindowTitle(look.caption);
    QPixmap picture;
    LoadNamedImage(picture, look.picture);
    Image->setPixmap(picture);

    lbMsg->setToolTip(gs_press_ctrl_c_to_copy_text);

    QScreen* screen = FOwnerForm ? FOwnerForm->screen() : QGuiApplication::primaryScreen();
    // Three quarters of the screen at most: wider still, the lines are too long to read.
    const int room = screen ? screen->availableGeometry().width() * 3 / 4 - messageWindowChrome
                            : std::numeric_limits<int>::max();
    int height = fitLabel(lbMsg, room);
    if (!lbAvertissement->isHidden())
        height += fitLabel(lbAvertissement, room) + warningGap;
    PanelMsg->setFixedHeight(height);
    // A short message sits level with the picture; a long one starts at its top.
    p_Msg->layout()->setAlignment(PanelMsg, height <= pictureSize ? Qt::AlignVCenter : Qt::AlignTop);
    adjustSize();
}

void TFMsg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    qApp->installEventFilter(this);
    FormShow();
}

void TFMsg::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void TFMsg::FormShow() {
    QWidget* anchor = FOwnerForm ? FOwnerForm.data() : ApplicationMainWindow();
    // Until the window is mapped its frame is unknown: take the anchor's, drawn by the same manager.
    QMargins frame;
    if (anchor)
        frame = QMargins(anchor->geometry().left() - anchor->frameGeometry().left(),
                         anchor->geometry().top() - anchor->frameGeometry().top(),
                         anchor->frameGeometry().right() - anchor->geometry().right(),
                         anchor->frameGeometry().bottom() - anchor->geometry().bottom());
    const QSize outerSize = size().grownBy(frame);

    QScreen* fallbackScreen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect centreOn = anchor ? anchor->frameGeometry() : fallbackScreen->availableGeometry();
    QRect placed = CentredOn(outerSize, centreOn);
    QScreen* screen = QGuiApplication::screenAt(placed.center());
    if (!screen)
        screen = fallbackScreen;
    if (screen)
        placed = KeptInsideWorkArea(placed, screen->availableGeometry());
    move(placed.topLeft());
    raise();
    activateWindow();
}

bool TFMsg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbMsg && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && lbMsg->rect().contains(mouse->position().toPoint()))
            lbMsgClick();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Key preview: the window sees every key of its own widgets before they do.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    return handleKey(static_cast<QKeyEvent*>(event));
}

bool TFMsg::handleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_F4 && (modifiers & Qt::AltModifier))
        return true;
    if (key == Qt::Key_C && modifiers == Qt::ControlModifier) {
        QGuiApplication::clipboard()->setText(m_text);
        return true;
    }
    DialogResult answer = DialogResult::None;
    if (key == Qt::Key_Escape)
        answer = FEscapeResult;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        answer = enterResult();
    if (answer == DialogResult::None)
        return false;
    done(static_cast<int>(answer));
    return true;
}

DialogResult TFMsg::enterResult() const {
    // Enter answers the button the user moved to ("Non" after a Tab); with none, the default one.
    const auto* focused = qobject_cast<const TFWButton*>(focusWidget());
    if (focused && focused->isVisible() && focused->ModalResult() != DialogResult::None)
        return focused->ModalResult();
    return FEnterResult;
}

void TFMsg::lbMsgClick() {
    // The first click copies the text and marks it; the next one only takes the mark away.
    if (m_marked) {
        lbMsg->setAutoFillBackground(false);
        lbMsg->setPalette(p_Main->palette());
        m_marked = false;
        return;
    }
    QGuiApplication::clipboard()->setText(m_text);
    QPalette marked = lbMsg->palette();
    marked.setColor(QPalette::Window, marked.color(QPalette::Button));
    marked.setColor(QPalette::WindowText, readablecolour::readableOn(marked.color(QPalette::WindowText),
                                                                     marked.color(QPalette::Button)));
    lbMsg->setPalette(marked);
    lbMsg->setAutoFillBackground(true);
    m_marked = true;
}

DialogResult ShowMessageWindow(const QString& text, MessageKind kind, DialogButtons set, QWidget* owner,
                               const MessageOptions& options) {
    // The working window stays above the others: close it first, or it would hide the message.
    HideWorking();
    QPointer<TFMsg> form = new TFMsg(owner ? owner->window() : nullptr);
    const auto destroyForm = qScopeGuard([&form] { delete form.data(); });
    form->setMessage(text, options);
    form->build(set, kind, owner, options.defaultAnswer);
    const int result = form->exec();
    return static_cast<DialogResult>(result);
}
