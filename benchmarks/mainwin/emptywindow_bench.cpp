// The least a Qt program does to put a window on screen: the yardstick for the program's own
// start (run by benchmarks/mainwin-speed, which waits for the window to appear).
//   emptywindow_bench                    the window alone
//   emptywindow_bench --check <database> the window, then, once painted, the database opened
//                                        in-process and queried as the program checks it
// With GARDEBASE_STARTUP_TRACE set, writes the program's own trace lines ("first paint",
// "database checked") so that both starts are taken apart the same way.
#include "window/startuptrace.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <ibase.h>

#include <cstdio>

namespace {

// The plain client calls a small program would make: attach, read the version table, detach.
bool checkDatabase(const QByteArray& path) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
    if (isc_attach_database(status, 0, path.constData(), &database, sizeof dpb, dpb)) {
        isc_print_status(status);
        return false;
    }
    isc_tr_handle transaction = 0;
    bool ok = !isc_start_transaction(status, &transaction, 1, &database, 0, nullptr);
    if (!ok)
        isc_print_status(status);
    else {
        // One row, one BIGINT: the count.
        alignas(XSQLDA) char area[XSQLDA_LENGTH(1)]{};
        auto* row = reinterpret_cast<XSQLDA*>(area);
        row->version = SQLDA_VERSION1;
        row->sqln = row->sqld = 1;
        ISC_INT64 count = 0;
        short isNull = 0;
        row->sqlvar[0].sqltype = SQL_INT64 + 1;
        row->sqlvar[0].sqllen = sizeof count;
        row->sqlvar[0].sqldata = reinterpret_cast<char*>(&count);
        row->sqlvar[0].sqlind = &isNull;
        ok = !isc_dsql_exec_immed2(status, &database, &transaction, 0, "select count(*) from T_VERSION_BASE",
                                   SQL_DIALECT_V6, nullptr, row);
        if (!ok)
            isc_print_status(status);
        isc_commit_transaction(status, &transaction);
    }
    isc_detach_database(status, &database);
    return ok;
}

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWindow* window, QByteArray database)
        : m_window(window), m_database(std::move(database)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            // The window paints while this event is handled; the check runs right after.
            QTimer::singleShot(0, this, [this] {
                StartupStep("first paint");
                if (!m_database.isEmpty() && checkDatabase(m_database))
                    StartupStep("database checked");
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow* m_window;
    QByteArray m_database;
};

} // namespace

int main(int argc, char* argv[]) {
    StartupStep("main");
    QApplication application(argc, argv);
    StartupStep("application");
    const QStringList arguments = application.arguments();
    const QByteArray database =
        arguments.value(1) == QLatin1String("--check") ? arguments.value(2).toLocal8Bit() : QByteArray();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenêtre minimale"));
    window.resize(650, 488);
    window.winId();
    FirstPaintWatch watch(window.windowHandle(), database);
    window.show();
    StartupStep("window shown");
    return application.exec();
}
