#include "dbaccess/fblogindlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QValidator>
#include <qdrawutil.h>

namespace {

// Letters typed into the user and role fields become capitals, as Firebird
// stores unquoted names. Each character keeps its length, so the limit holds.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

// A bevel drawn as one sunken line along its top edge.
class TopLineBevel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qDrawShadeLine(&painter, 0, 0, width(), 0, palette(), true, 1, 0);
    }
};

QLabel* makeLabel(const QString& text, QWidget* parent, const QString& name, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(TFBLoginDlg::MaxNameLength);
    return edit;
}

} // namespace

TFBLoginDlg::TFBLoginDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FBLoginDlg"));
    setWindowTitle(QStringLiteral("Connexion à la base de données"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Where Tahoma is missing, a face of close width keeps the designed positions readable.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    CancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter on the focused Cancel answers Cancel; from the fields, Enter answers OK.
    CancelButton->setAutoDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Lowered outer and raised inner bevel: an etched frame.
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Box | QFrame::Sunken);

    LabelBase = makeLabel(QStringLiteral("Base de données :"), Panel, QStringLiteral("LabelBase"), {6, 8});
    DatabaseName = makeLabel(QString(), Panel, QStringLiteral("DatabaseName"), {100, 8});
    // A file name is shown as it is written, even when it looks like markup.
    DatabaseName->setTextFormat(Qt::PlainText);

    Bevel = new TopLineBevel(Panel);
    Bevel->setObjectName(QStringLiteral("Bevel"));

    Panel1 = new QFrame(Panel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::NoFrame);

    UserName = makeEdit(Panel1, QStringLiteral("UserName"));
    UserName->setValidator(new UpperCaseValidator(UserName));
    Password = makeEdit(Panel1, QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    RoleName = makeEdit(Panel1, QStringLiteral("RoleName"));
    RoleName->setValidator(new UpperCaseValidator(RoleName));

    LabelUtilisateur =
        makeLabel(QStringLiteral("&Utilisateur :"), Panel1, QStringLiteral("LabelUtilisateur"), {8, 8});
    LabelUtilisateur->setBuddy(UserName);
    LabelUtilisateur->adjustSize();
    LabelMdp = makeLabel(QStringLiteral("Mot de &passe :"), Panel1, QStringLiteral("LabelMdp"), {8, 37});
    LabelMdp->setBuddy(Password);
    LabelMdp->adjustSize();
    LabelRole = makeLabel(QStringLiteral("&Rôle :"), Panel1, QStringLiteral("LabelRole"), {8, 66});
    LabelRole->setBuddy(RoleName);
    LabelRole->adjustSize();

    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, UserName);
    setTabOrder(UserName, Password);
    setTabOrder(Password, RoleName);
    Password->setFocus();

    setFixedSize(DesignedWidth, DesignedHeight);
    placeControls();
}

void TFBLoginDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void TFBLoginDlg::placeControls() {
    // Everything anchored on the right follows the extra width; the height never changes.
    const int extra = width() - DesignedWidth;
    OKButton->setGeometry(109 + extra, 136, 75, 25);
    CancelButton->setGeometry(190 + extra, 136, 75, 25);
    Panel->setGeometry(8, 8, 259 + extra, 120);
    Bevel->setGeometry(1, 24, 256 + extra, 9);
    Panel1->setGeometry(2, 28, 255 + extra, 90);
    UserName->setGeometry(95, 5, 153 + extra, 24);
    Password->setGeometry(95, 33, 153 + extra, 24);
    RoleName->setGeometry(95, 62, 153 + extra, 24);
}
