#pragma once

#include "dialogs/messagedialog.h"

#include <QIcon>
#include <QPushButton>

// The program's picture button: a glyph at the left of the caption, drawn at GlyphSize pixels.
// Clicking a button with a ModalResult other than None ends its modal window with that result.
class TFWButton : public QPushButton {
    Q_OBJECT
    // Read by tests that answer a real message window by pressing its button.
    Q_PROPERTY(int modalResult READ modalResultValue)

public:
    static constexpr int StandardWidth = 80;
    static constexpr int StandardHeight = 26;

    explicit TFWButton(QWidget* parent = nullptr);

    QIcon Glyph() const { return m_glyph; }
    void setGlyph(const QIcon& glyph);
    int GlyphSize() const { return m_glyphSize; }
    void setGlyphSize(int size);
    DialogResult ModalResult() const { return m_modalResult; }
    void setModalResult(DialogResult result) { m_modalResult = result; }
    // Marks the button that Escape answers; its window does the answering.
    bool Cancel() const { return m_cancel; }
    void setCancel(bool cancel) { m_cancel = cancel; }

    // The caption's width in the button's font plus the glyph and the margins around them.
    int fittingWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int modalResultValue() const { return static_cast<int>(m_modalResult); }
    void endModalWindow();

    QIcon m_glyph;
    int m_glyphSize = 16;
    DialogResult m_modalResult = DialogResult::None;
    bool m_cancel = false;
};

// The cancel button of the working window: the cancel glyph and the caption "Annuler".
class TFWCancel : public TFWButton {
    Q_OBJECT

public:
    explicit TFWCancel(QWidget* parent = nullptr);
};
