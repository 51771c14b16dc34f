#pragma once

#include "tests/support/messagerecorder.h"
#include "window/tfmain.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

class QWidget;

// A home of the test program's own, set before the application object exists: the settings
// file, the registry file and the credential store never touch the real ones.
class IsolatedHome {
public:
    IsolatedHome();
    QString path() const { return m_dir.path(); }

    // Replaces the registry file with these keys and values (Registry Editor export lines).
    void writeRegistry(const QString& keysAndValues) const;
    void removeRegistry() const;

    // Starts again without a settings file: no field value or placement from an earlier test.
    static void forgetSettings();

private:
    QTemporaryDir m_dir;
};

// Answers the toolkit's message boxes and file dialogs that the local database support shows,
// as a person would: message boxes from a queue of buttons, else OK; file dialogs cancelled.
class ToolkitBoxAnswerer : public QObject {
    Q_OBJECT

public:
    ToolkitBoxAnswerer();

    void answer(QMessageBox::StandardButton button) { m_answers.enqueue(button); }

    QStringList texts; // of the message boxes, in order
    int fileDialogs = 0;
    int progressWindows = 0;

private:
    void poll();

    QTimer m_timer;
    QQueue<QMessageBox::StandardButton> m_answers;
    QSet<QWidget*> m_seen;
};

// Runs a test class with an isolated home, an application object and the standard input
// on the null device, as the program itself starts.
#define GB_APP_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char* argv[]) {                                                                       \
        IsolatedHome home;                                                                                   \
        QApplication application(argc, argv);                                                                \
        PrepareApplicationForTests();                                                                        \
        TestClass test(home);                                                                                \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

void PrepareApplicationForTests();

// The service's progress window on the screen, if any (modal or, followed by the operation
// panel, not).
QWidget* shownServiceWindow();

// The database field as a previous run left it in the settings file: the show step restores
// it before it checks the database.
void storeDatabaseField(const QString& name);

// The log's lines, without the line that closes an operation (what was made, or why not).
QStringList logLinesBeforeOutcome(const TFMain& window);
// The line that closes the last operation; empty when the log does not end with one.
QString outcomeLine(const TFMain& window);

// The window as a user finds it: shown, its database checked, the two fields filled.
// Messages are answered with Yes, the toolkit's boxes as ToolkitBoxAnswerer does.
struct WindowSession {
    WindowSession(const QString& checkedDatabase, const QString& databaseText, const QString& backupText,
                  bool verifyBackups = true);
    ~WindowSession();
    MessageRecorder messages;
    ToolkitBoxAnswerer boxes;
    TFMain window;
};
