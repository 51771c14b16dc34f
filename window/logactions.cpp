#include "window/logactions.h"

#include "dialogs/messagedialog.h"
#include "window/filenameedit.h"
#include "window/frenchfilelist.h"
#include "window/logkeeper.h"
#include "window/tfmain.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextBlock>

#include <utility>

void LogActions::equip(TFMain& window) {
    QPushButton* save = window.btnEnregistrerJournal;
    save->setToolTip(QStringLiteral("Enregistre tout le journal dans un fichier texte (Ctrl+S)"));
    save->setAccessibleName(QStringLiteral("Enregistrer le journal"));
    QPushButton* copy = window.btnCopierJournal;
    copy->setToolTip(QStringLiteral("Copie tout le journal dans le presse-papiers (Ctrl+Maj+C)"));
    copy->setAccessibleName(QStringLiteral("Copier le journal"));
    // Shortcuts of their own, so that the captions keep their Alt letters; a button that the
    // operation lock disabled ignores its shortcut too.
    for (const auto& [button, keys] : {std::pair{save, QKeySequence(Qt::CTRL | Qt::Key_S)},
                                       std::pair{copy, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}}) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setObjectName(button->objectName() + QStringLiteral("Raccourci"));
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    }
    QObject::connect(save, &QPushButton::clicked, &window, [&window] { LogActions::save(window); });
    QObject::connect(copy, &QPushButton::clicked, &window, [&window] { LogActions::copy(window); });
}

QString LogActions::wholeLog(TFMain& window) {
    const QTextDocument* log = window.MemoInfos->document();
    LogKeeper& keeper = *window.m_logKeeper;
    // The keeper knows the lines the window dropped; it is believed only when it ends as the
    // window does (the log may have been written around it).
    if (!log->isEmpty() && keeper.isValid() && keeper.lineCount() >= log->blockCount() &&
        keeper.lastLine() == log->lastBlock().text()) {
        QString text = keeper.text();
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
            return text;
        }
    }
    return window.MemoInfos->toPlainText();
}

namespace {

// Why the log could not be written to file: the system's words may be "Erreur inconnue" (a full
// disk, as the file's buffer sees it), so the causes a user can act on are said in French.
QString whyNotSaved(const QString& file, qint64 bytes, const QString& systemWords) {
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("le disque est en lecture seule : choisissez un autre dossier.");
    if (disk.isValid() && disk.bytesAvailable() < bytes)
        return QStringLiteral("le disque est plein : libérez de la place ou choisissez un autre dossier.");
    return systemWords;
}

} // namespace

QString LogActions::saveTo(TFMain& window, const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return out.errorString();
    QString text = wholeLog(window);
    if (!text.isEmpty())
        text.append(QLatin1Char('\n'));
    const QByteArray bytes = text.toUtf8();
    // The file's own buffer is written out here, where a failure is seen: commit() would
    // put a file cut short in place of the previous one.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        // Asked while what was written still takes its room.
        const QString error = whyNotSaved(file, bytes.size(), out.errorString());
        out.cancelWriting();
        return error;
    }
    // Until here the file of that name, if any, is untouched.
    if (!out.commit())
        return whyNotSaved(file, bytes.size(), out.errorString());
    return QString();
}

bool LogActions::save(TFMain& window) {
    QFileDialog dialog(&window);
    dialog.setObjectName(QStringLiteral("SaveLogDialog"));
    ShowFileListInFrench(dialog);
    dialog.setWindowTitle(QStringLiteral("Enregistrer le journal"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {QStringLiteral("Fichiers texte (*.txt)"), QStringLiteral("Tous les fichiers (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Beside the backup, where the user looks for what concerns it.
    QString folder = QFileInfo(window.edNomSauv->fileName().trimmed()).absolutePath();
    if (window.edNomSauv->fileName().trimmed().isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(folder);
    dialog.selectFile(QStringLiteral("Journal Gardebase %1.txt")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"))));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return saveAs(window, dialog.selectedFiles().first());
}

bool LogActions::saveAs(TFMain& window, const QString& file) {
    const QString error = saveTo(window, file);
    if (error.isEmpty())
        return true;
    MessageDialog(QStringLiteral("Le journal n'a pas pu être enregistré dans %1 :\r\n%2")
                      .arg(QDir::toNativeSeparators(file), error),
                  MessageKind::Error, buttons({OK}), &window, BoldText);
    return false;
}

void LogActions::copy(TFMain& window) {
    QGuiApplication::clipboard()->setText(wholeLog(window));
}
