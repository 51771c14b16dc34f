// Times one backup or one restore through the local database support
// component, as the program runs them, and prints the seconds on standard output.
//   localdb_bench backup  <database> <backup file>
//   localdb_bench restore <backup file> <database>
// Two figures: the whole call, and the call without the half second the
// progress window deliberately stays up after the service has ended.
#include "driver/ibdatabase.h"
#include "driver/iberror.h"
#include "driver/standardinput.h"
#include "localdb/tiblocaldbsupport.h"
#include "servicewindows/servicewindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

namespace {

// Answers the restore's confirmation with OK and any error box with its button,
// as soon as it is up; an error box means the run failed.
void answerBoxes(QTimer& poll, bool& errorShown) {
    QObject::connect(&poll, &QTimer::timeout, [&errorShown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->icon() == QMessageBox::Critical) {
            errorShown = true;
            QTextStream(stderr) << box->text() << '\n';
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        (ok ? ok : box->buttons().first())->click();
    });
    poll.start(1);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    EnsureStandardInputIsNull();
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        QTextStream(stderr)
            << "usage: localdb_bench backup <database> <backup> | restore <backup> <database>\n";
        return 2;
    }
    const bool backup = arguments[1] == QLatin1String("backup");
    const QString database = backup ? arguments[2] : arguments[3];
    const QString backupFile = backup ? arguments[3] : arguments[2];

    TIBDatabase connection;
    connection.Params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("lc_ctype=utf8");
    TIBLocalDBSupport support;
    // As the window shows it: with its progress window, whose short hold is taken off below.
    ServiceWindows windows;
    support.setFrontEnd(&windows);
    support.setDatabase(&connection);
    support.OnGetDatabaseName = [database](QString& path) { path = database; };
    QTimer poll;
    bool errorShown = false;
    answerBoxes(poll, errorShown);

    QElapsedTimer clock;
    try {
        if (backup) {
            connection.Open();
            clock.start();
            support.SaveDatabase(backupFile);
        } else {
            connection.setDatabaseName(database);
            clock.start();
            support.RestoreDatabaseInto(backupFile);
        }
    } catch (const EIBError& error) {
        QTextStream(stderr) << error.Message() << '\n';
        return 1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (errorShown)
        return 1;
    QTextStream(stdout) << QString::number(seconds, 'f', 3) << ' '
                        << QString::number(seconds - TIBLocalDBSupport::CloseDelayMs / 1000.0, 'f', 3)
                        << '\n';
    return 0;
}
