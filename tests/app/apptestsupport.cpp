/*
 * Lets tests drive the real main window with nobody at the screen and without the user's own
 * files. IsolatedHome points the home and XDG variables at a temporary folder,
 * PrepareApplicationForTests() makes login prompts cancel themselves, and ToolkitBoxAnswerer
 * watches for modal windows and answers them. WindowSession builds on these: it stores the
 * database field, shows the window, then fills the fields. The log helpers at the end split what
 * the window reported into ordinary lines and the closing one.
 */
#include "tests/app/apptestsupport.h"

#include "window/logmarks.h"

#include <QComboBox>

#include <QCheckBox>

#include "driver/ibdatabase.h"

#include "window/filenameedit.h"

#include "dbaccess/openandcheck.h"
#include "driver/standardinput.h"
#include "settings/admincredentials.h"
#include "settings/usersettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>

IsolatedHome::IsolatedHome() {
    const QString root = m_dir.path();
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/.cache")));
    // No credential store of the desktop session: the password is kept for the run only.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Opening a file for writing creates no folders, so writeRegistry() depends on this one.
    QDir().mkpath(root + QStringLiteral("/.config/Gardebase"));
    QDir().mkpath(root + QStringLiteral("/.local/share"));
}

void IsolatedHome::writeRegistry(const QString& keysAndValues) const {
    QFile file(path() + QStringLiteral("/.config/Gardebase/registry.reg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test registry");
    file.write(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n").toUtf8());
    file.write(keysAndValues.toUtf8());
}

void IsolatedHome::removeRegistry() const {
    QFile::remove(path() + QStringLiteral("/.config/Gardebase/registry.reg"));
}

void IsolatedHome::forgetSettings() {
    // The image goes first: if it stayed open, OpenUserSettings() would hand back the old values,
    // and the next write would bring the file back.
    ReleaseUserSettings();
    QFile::remove(UserSettingsFileName());
}

void PrepareApplicationForTests() {
    EnsureStandardInputIsNull();
    SetAdminCredentialsStoreForTesting(QStringLiteral("Gardebase tests of the main window"));
    // Nobody is there to type a login: the prompt is cancelled, as a user who gives up would.
    openandcheck::LoginDialogHandler = [](const QString&, QString&, QString&, QString&, QWidget*) {
        return false;
    };
}

ToolkitBoxAnswerer::ToolkitBoxAnswerer() {
    connect(&m_timer, &QTimer::timeout, this, &ToolkitBoxAnswerer::poll);
    // A dialog's exec() blocks the test's code but runs an event loop of its own, in which this
    // timer still fires.
    m_timer.start(10);
}

void ToolkitBoxAnswerer::poll() {
    // A service's progress window that the operation panel follows leaves the main window
    // within reach: it is not modal then.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("ServiceProgressWindow") && !top->isModal() &&
            !m_seen.contains(top)) {
            // Polling meets the same window many times; the set makes it count once, even if it
            // turns modal later.
            m_seen.insert(top);
            connect(top, &QObject::destroyed, this, [this, top] { m_seen.remove(top); });
            ++progressWindows;
        }
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_seen.contains(modal))
        return;
    m_seen.insert(modal);
    // A later dialog may be allocated at the same address; with a stale entry it would be taken
    // for one already answered and left open.
    connect(modal, &QObject::destroyed, this, [this, modal] { m_seen.remove(modal); });
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        texts.append(box->text());
        const QMessageBox::StandardButton button =
            m_answers.isEmpty() ? QMessageBox::Ok : m_answers.dequeue();
        QPointer<QMessageBox> target(box);
        // The click waits until poll() has returned. A box without the chosen button, such as Yes
        // queued for a box offering only OK, is closed with Cancel, so the test does not hang on
        // it.
        QTimer::singleShot(0, box, [target, button] {
            if (target && target->button(button))
                target->button(button)->click();
            else if (target)
                target->done(QMessageBox::Cancel);
        });
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        ++fileDialogs;
        QTimer::singleShot(0, dialog, &QDialog::reject);
    } else if (modal->inherits("ServiceProgressWindow")) {
        ++progressWindows;
    }
}

QWidget* shownServiceWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("ServiceProgressWindow"))
            return top;
    }
    return nullptr;
}

void storeDatabaseField(const QString& name) {
    // The write routines do nothing while the settings image is released, so it is opened first.
    OpenUserSettings();
    WriteSettingString(QStringLiteral("FMain"), QStringLiteral("edNomBase.Text"), name);
    WriteSettingInteger(QStringLiteral("FMain"), QStringLiteral("edNomBase.ItemIndex"), -1);
}

WindowSession::WindowSession(const QString& checkedDatabase, const QString& databaseText,
                             const QString& backupText, bool verifyBackups) {
    storeDatabaseField(checkedDatabase);
    window.show();
    window.edNomBase->setEditText(databaseText);
    window.edNomSauv->setFileName(backupText);
    window.cbVerifierSauvegarde->setChecked(verifyBackups);
    // Drops the messages recorded while the window opened, so a test sees only its own; the texts
    // and counts in boxes are kept.
    messages.clear();
}

// Members are destroyed in reverse order, so the window goes first, while boxes and messages still
// exist.
WindowSession::~WindowSession() {
    window.hide();
    window.ibd_BASE->Close();
}

QStringList logLinesBeforeOutcome(const TFMain& window) {
    const QString text = window.MemoInfos->toPlainText();
    // Splitting an empty string would give one empty line, and an empty log would count as having
    // a line.
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && logmarks::isOutcomeLine(lines.last()))
        lines.removeLast();
    return lines;
}

QString outcomeLine(const TFMain& window) {
    // Index -1 counts from the end: a log of "a" and "b" gives "b", and a single line is returned
    // whole.
    const QString last = window.MemoInfos->toPlainText().section(QLatin1Char('\n'), -1);
    return logmarks::isOutcomeLine(last) ? last : QString();
}
