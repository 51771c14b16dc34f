#pragma once

#include <QComboBox>

// An editable combo box that tells when the user picks an entry from its open list. Stepping
// through the entries of the closed field with the arrow keys or the mouse wheel only changes
// its text, as typing does: what follows a choice (opening a database, with its questions and
// messages) must not run for every entry passed over.
class TChoiceCombo : public QComboBox {
    Q_OBJECT

public:
    explicit TChoiceCombo(QWidget* parent = nullptr);

signals:
    void entryChosen(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_stepping = false;
};
