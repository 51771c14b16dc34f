#pragma once

#include "dialogs/messagedialog.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QWidget;

// The program's modal message window: the kind's picture and caption, the message, and the
// buttons asked for. Enter and Escape answer as the default and cancel buttons would; Alt+F4 and
// the window manager's close are refused; Ctrl+C or a click on the text copies the message.
class TFMsg : public QDialog {
    Q_OBJECT

public:
    explicit TFMsg(QWidget* owner);

    // Fills the window for one message: its text, its style and, when the options ask for it, its
    // first paragraph set apart as a warning.
    void setMessage(const QString& text, const MessageOptions& options);
    // Makes the buttons; the one that answers defaultAnswer (else the first) starts with the focus.
    void build(DialogButtons set, MessageKind kind, QWidget* owner,
               DialogResult defaultAnswer = DialogResult::None);

    QWidget* p_Main;
    QWidget* p_Msg;
    QLabel* Image;
    QWidget* PanelMsg;
    // The warning above the message, hidden when the message has none.
    QLabel* lbAvertissement;
    QLabel* lbMsg;
    QWidget* PanelButtons;

public slots:
    // The window manager's close and Escape without a cancel button leave the window open.
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void lbMsgClick();
    bool handleKey(QKeyEvent* event);
    DialogResult enterResult() const;

    DialogResult FEscapeResult = DialogResult::None;
    DialogResult FEnterResult = DialogResult::None;
    DialogButtons FButtons = 0;
    MessageKind FKind = MessageKind::Error;
    QPointer<QWidget> FOwnerForm;

    QString m_text;
    bool m_marked = false;
};

// The kind's picture and window caption. Values other than Warning, Information and Confirmation
// look like an Error.
struct MessageKindLook {
    QString picture;
    QString caption;
};
MessageKindLook LookOfKind(MessageKind kind);

// The application's main window: the first visible top-level window that is neither a dialog nor
// a splash window, or none.
QWidget* ApplicationMainWindow();

// The handler that start-up installs in MessageDialogHandler: closes the working window, shows a
// TFMsg modally and answers its result.
DialogResult ShowMessageWindow(const QString& text, MessageKind kind, DialogButtons set, QWidget* owner,
                               const MessageOptions& options);
