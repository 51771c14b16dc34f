/*
 * Joins a line edit and a button into one field whose text lives only in the line edit, so typing,
 * setFileName and browsing all report through the same textChanged connection. Each browse builds
 * a new dialog, which prepareDialog fills from the stored title, filters, extension and folder. A
 * setter therefore takes effect at the next opening.
 */
#include "window/filenameedit.h"

#include "dialogs/loadnamedimage.h"
#include "window/frenchfilelist.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);

    m_edit->setObjectName(QStringLiteral("edit"));
    m_button->setObjectName(QStringLiteral("browse"));
    m_button->setFixedWidth(23);
    // Reached with Tab and pressed with Space, like every other button of the window.
    m_button->setFocusPolicy(Qt::StrongFocus);
    QIcon icon;
    LoadNamedImage(icon, QStringLiteral("browse"));
    m_button->setIcon(icon);
    if (icon.isNull())
        m_button->setText(QStringLiteral("..."));

    setFocusPolicy(m_edit->focusPolicy());
    // Focus given to the whole widget lands in the line edit, ready for typing.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &TFileNameEdit::browse);
    connect(m_edit, &QLineEdit::textChanged, this, &TFileNameEdit::fileNameChanged);
}

QString TFileNameEdit::fileName() const {
    return m_edit->text();
}

void TFileNameEdit::setFileName(const QString& name) {
    m_edit->setText(name);
}

void TFileNameEdit::prepareDialog(QFileDialog& dialog) const {
    dialog.setWindowTitle(m_dialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing an existing backup is what the operation itself confirms.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(m_filters);
    if (!m_filters.isEmpty())
        dialog.selectNameFilter(m_filters.first());
    dialog.setDefaultSuffix(m_defaultExtension);

    const QFileInfo current(fileName());
    // Only the folder has to exist, not the file. A bare name such as "base.bak" resolves against
    // the working directory, so it takes precedence over m_initialDir.
    if (!fileName().isEmpty() && current.absoluteDir().exists()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    } else if (!m_initialDir.isEmpty() && QFileInfo(m_initialDir).isDir()) {
        dialog.setDirectory(m_initialDir);
    }
}

void TFileNameEdit::browse() {
    QFileDialog dialog(window());
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    ShowFileListInFrench(dialog);
    prepareDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
    // When the text differs, fileNameChanged is emitted here, before m_initialDir is updated.
    setFileName(chosen);
    // Remembered so that the next browse starts here even if the field has been cleared.
    m_initialDir = QFileInfo(chosen).absolutePath();
}
