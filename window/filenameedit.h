#pragma once

#include <QString>
#include <QWidget>

class QFileDialog;
class QLineEdit;
class QToolButton;

// A file-name field: a line edit with a browse button at its right that opens a save dialog
// starting from the field's file. The chosen name replaces the field's text.
class TFileNameEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName USER true)
    Q_PROPERTY(QString initialDir READ initialDir WRITE setInitialDir)

public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    QString fileName() const;
    void setFileName(const QString& name);

    // The folder the dialog starts in when the field's own text names no existing folder.
    QString initialDir() const { return m_initialDir; }
    void setInitialDir(const QString& folder) { m_initialDir = folder; }

    void setDialogTitle(const QString& title) { m_dialogTitle = title; }
    // Qt filter entries, the first one selected.
    void setFilters(const QStringList& filters) { m_filters = filters; }
    // Added to a name typed without an extension; another extension is kept.
    void setDefaultExtension(const QString& extension) { m_defaultExtension = extension; }

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* browseButton() const { return m_button; }

public slots:
    // Opens the save dialog; on confirmation the chosen name becomes the field's text.
    void browse();

signals:
    void fileNameChanged(const QString& name);

private:
    void prepareDialog(QFileDialog& dialog) const;

    QLineEdit* m_edit;
    QToolButton* m_button;
    QString m_initialDir;
    QString m_dialogTitle;
    QStringList m_filters;
    QString m_defaultExtension;
};
