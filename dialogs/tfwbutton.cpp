#include "dialogs/tfwbutton.h"

#include "dialogs/loadnamedimage.h"
#include "dialogs/unite_messages.h"

#include <QDialog>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// The glyph pictures keep a transparent border of their own: the caption gets the larger margin.
constexpr int leftMargin = 2;
constexpr int glyphGap = 3;
constexpr int rightMargin = 7;
} // namespace

TFWButton::TFWButton(QWidget* parent) : QPushButton(parent) {
    // Enter is answered by the window (the default button), not by whichever button has the focus.
    setAutoDefault(false);
    resize(StandardWidth, StandardHeight);
    connect(this, &QPushButton::clicked, this, &TFWButton::endModalWindow);
}

void TFWButton::setGlyph(const QIcon& glyph) {
    m_glyph = glyph;
    updateGeometry();
    update();
}

void TFWButton::setGlyphSize(int size) {
    m_glyphSize = size;
    updateGeometry();
    update();
}

int TFWButton::fittingWidth() const {
    return fontMetrics().horizontalAdvance(text()) + m_glyphSize + leftMargin + glyphGap + rightMargin;
}

QSize TFWButton::sizeHint() const {
    return QSize(qMax(fittingWidth(), StandardWidth), StandardHeight);
}

void TFWButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the frame and the focus; glyph and caption are placed here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const bool enabled = isEnabled();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const bool hasGlyph = !m_glyph.isNull();
    // Glyph and caption as one group, centred in whatever width the button is given.
    int x =
        hasGlyph ? leftMargin + qMax(0, width() - fittingWidth()) / 2 : qMax(0, (width() - textWidth) / 2);
    const int shift = isDown() ? 1 : 0;
    if (hasGlyph) {
        const QRect glyphRect(x + shift, (height() - m_glyphSize) / 2 + shift, m_glyphSize, m_glyphSize);
        m_glyph.paint(&painter, glyphRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        x += m_glyphSize + glyphGap;
    }
    const QRect textRect(x + shift, shift, width() - x, height());
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), enabled, text(),
                         QPalette::ButtonText);
}

void TFWButton::endModalWindow() {
    if (m_modalResult == DialogResult::None)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(static_cast<int>(m_modalResult));
}

TFWCancel::TFWCancel(QWidget* parent) : TFWButton(parent) {
    setText(unite_messages::gs_cancel);
    QIcon glyph;
    LoadNamedImage(glyph, QStringLiteral("tfwcancel"));
    setGlyph(glyph);
}
